#!/bin/sh
# Times `saku eclipses --site` over the whole catalogue as a whole process against the Swiss
# Ephemeris' local eclipse search (bench_swe_local_search) over the same site and span, and
# prints both counts and the ratio of the times.
#
# usage: bench/compare_local_search.sh [BUILD-DIR] [LON,LAT] [M]
#   (default: build, 139.77,35.68 (Tokyo), 0.5)
#
# The rule both sides apply to count an eclipse: some phase is seen at the site, and the Moon
# covers at least M of the Sun's diameter at the site's maximum, between the years -3000 and
# 4000. saku: --visible (a contact or the maximum with the Sun's centre above -0.8 degrees)
# and --min-magnitude M (the selection by magnitude: the magnitude at the local maximum);
# the Swiss Ephemeris: the eclipses its local search returns (its own horizon rule, its own
# ephemeris and Delta T) with attr[0] >= M. The horizon rules and the ephemerides differ a
# little, so the counts differ by a few eclipses; both are printed, and how many dates the
# two lists share. The time of saku is also given for the command without --visible, the
# selection by magnitude alone (the Sun higher than -15 degrees at the maximum).
set -eu
build=${1:-build}
site=${2:-139.77,35.68}
least=${3:-0.5}
here=$(cd "$(dirname "$0")/.." && pwd)
saku=$build/saku
swe=$build/bench_swe_local_search
data=$here/data
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# Best of five runs of a command, in seconds.
best_of_five() {
  best=""
  for i in 1 2 3 4 5; do
    start=$(date +%s.%N)
    "$@" > "$tmp/out"
    stop=$(date +%s.%N)
    t=$(awk -v a="$start" -v b="$stop" 'BEGIN { printf "%.4f", b - a }')
    if [ -z "$best" ] || awk -v t="$t" -v b="$best" 'BEGIN { exit !(t < b) }'; then best=$t; fi
  done
  echo "$best"
}

selection=$(best_of_five "$saku" eclipses --data "$data" --site "$site" --min-magnitude "$least" --format csv)
selectionCount=$(($(wc -l < "$tmp/out") - 1))
visible=$(best_of_five "$saku" eclipses --data "$data" --site "$site" --min-magnitude "$least" --visible --format csv)
cut -d, -f1 "$tmp/out" | tail -n +2 > "$tmp/saku_dates"
visibleCount=$(wc -l < "$tmp/saku_dates")

if [ ! -x "$swe" ]; then
  echo "saku eclipses --site $site --min-magnitude $least: $selectionCount eclipses in $selection s"
  echo "saku ... --visible: $visibleCount eclipses in $visible s"
  echo "no $swe (libswe-dev not installed): no comparison"
  exit 0
fi
lon=${site%,*}
lat=${site#*,}
"$swe" "$lon" "$lat" "$least" -3000 4000 --list > "$tmp/swe_dates" 2> "$tmp/swe_time"
sweSeconds=$(sed -n 's/^found [0-9]* in \([0-9.]*\) s$/\1/p' "$tmp/swe_time")
sweCount=$(wc -l < "$tmp/swe_dates")
# A date may differ by a day where the two maxima fall on either side of midnight UT.
shared=$(sort "$tmp/saku_dates" | comm -12 - "$(sort "$tmp/swe_dates" > "$tmp/swe_sorted" && echo "$tmp/swe_sorted")" | wc -l)

printf 'site %s, magnitude >= %s, years -3000 to 4000\n' "$site" "$least"
printf '  saku eclipses (selection by magnitude):   %5d eclipses  %8.3f s\n' "$selectionCount" "$selection"
printf '  saku eclipses --visible:                  %5d eclipses  %8.3f s\n' "$visibleCount" "$visible"
printf '  Swiss Ephemeris swe_sol_eclipse_when_loc: %5d eclipses  %8.3f s (search loop only)\n' "$sweCount" "$sweSeconds"
printf '  dates in both lists (--visible vs Swiss Ephemeris): %d\n' "$shared"
awk -v s="$sweSeconds" -v v="$visible" -v a="$selection" \
  'BEGIN { printf "  ratio, Swiss Ephemeris / saku --visible: %.0fx; / saku selection: %.0fx\n", s / v, s / a }'
