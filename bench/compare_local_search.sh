#!/bin/sh
# Times `saku eclipses --site S --min-magnitude M` over the whole catalogue (-3000 to 4000) as
# a whole process against the Swiss Ephemeris' local eclipse search (bench_swe_local_search,
# a loop over swe_sol_eclipse_when_loc) over the same site and span, and prints both counts
# and the ratio of the times.
#
# usage: bench/compare_local_search.sh [BUILD-DIR] [LON,LAT] [M]
#   (default: build, 139.77,35.68 (Tokyo), 0.5)
#
# The rule both sides apply to count an eclipse, so that the counts compare like with like:
# the Moon covers at least M of the Sun's diameter at the site's maximum, and the Sun stands
# above the horizon at that maximum.
#   saku: the rows of the selection by magnitude (magnitude at the local maximum, which also
#         keeps eclipses with the Sun down to -15 degrees) whose sun_altitude, the geometric
#         altitude of the Sun's centre at the maximum, is above 0;
#   Swiss Ephemeris: the eclipses its local search returns with SE_ECL_MAX_VISIBLE set and
#         attr[0] >= M (its own ephemeris, Delta T and horizon).
# saku counts with --delta-t modern, the Delta T the Swiss Ephemeris itself uses (far in the
# past the classic Delta T is hours away from it, which moves the Earth under the shadow).
# The lists are compared by the UT date of the local maximum (saku's max_ut). saku is timed
# for the selection with the classic and the modern Delta T and with --visible (some phase
# seen, as PLACE tells it), best of five; and, where bench_process_figures is built, the scan
# with --visible --delta-t modern as the median of 31 whole processes beside the floor of a
# trivial program, in the same run; the Swiss Ephemeris for its search loop (what the process
# spends before it is not counted).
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

# Best of five runs of a command (its output in $tmp/out), in seconds.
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

visible=$(best_of_five "$saku" eclipses --data "$data" --site "$site" --min-magnitude "$least" --visible --format csv)
visibleCount=$(($(wc -l < "$tmp/out") - 1))
selection=$(best_of_five "$saku" eclipses --data "$data" --site "$site" --min-magnitude "$least" --format csv)
selectionCount=$(($(wc -l < "$tmp/out") - 1))
modern=$(best_of_five "$saku" eclipses --data "$data" --site "$site" --min-magnitude "$least" --format csv --delta-t modern)
modernCount=$(($(wc -l < "$tmp/out") - 1))
# Columns 14 and 16: max_ut and sun_altitude.
awk -F, 'NR > 1 && $16 > 0 { print substr($14, 1, length($14) - 12) }' "$tmp/out" | sort > "$tmp/saku_dates"
sakuCount=$(wc -l < "$tmp/saku_dates")

printf 'site %s, magnitude >= %s, years -3000 to 4000\n' "$site" "$least"
printf '  saku eclipses --site (selection by magnitude): %5d eclipses  %8.3f s\n' "$selectionCount" "$selection"
printf '  saku eclipses --site --visible:                %5d eclipses  %8.3f s\n' "$visibleCount" "$visible"
printf '  saku eclipses --site --delta-t modern:         %5d eclipses  %8.3f s\n' "$modernCount" "$modern"
printf '    of these, maximum above the horizon:         %5d eclipses\n' "$sakuCount"
if [ ! -x "$swe" ]; then
  echo "no $swe (libswe-dev not installed): no comparison"
  exit 0
fi
lon=${site%,*}
lat=${site#*,}
"$swe" "$lon" "$lat" "$least" -3000 4000 --list --max-visible 2> "$tmp/swe_time" | sort > "$tmp/swe_dates"
sweSeconds=$(sed -n 's/^found [0-9]* in \([0-9.]*\) s$/\1/p' "$tmp/swe_time")
sweCount=$(wc -l < "$tmp/swe_dates")
shared=$(comm -12 "$tmp/saku_dates" "$tmp/swe_dates" | wc -l)
printf '  Swiss Ephemeris, maximum above the horizon:    %5d eclipses  %8.3f s\n' "$sweCount" "$sweSeconds"
printf '  on the same UT date in both lists:             %5d eclipses\n' "$shared"
awk -v s="$sweSeconds" -v a="$selection" -v v="$visible" -v m="$modern" \
  'BEGIN { printf "  Swiss Ephemeris time / saku time: %.0fx (selection), %.0fx (--visible), %.0fx (modern)\n", s / a, s / v, s / m }'
figures=$build/bench_process_figures
if [ -x "$figures" ] && [ "$site" = 139.77,35.68 ] && [ "$least" = 0.5 ]; then
  "$figures" --benchmark_filter='BM_TrivialProcess|BM_ScanSiteVisibleModern' > "$tmp/figures" 2>&1
  median() { awk -v n="$1" '$1 ~ n && $1 ~ /_median$/ { print $2 / 1000; exit }' "$tmp/figures"; }
  floor=$(median BM_TrivialProcess)
  scan=$(median BM_ScanSiteVisibleModern)
  printf '  saku eclipses --site --visible --delta-t modern, median of 31 processes: %.4f s (trivial process %.4f s)\n' "$scan" "$floor"
  awk -v s="$sweSeconds" -v m="$scan" 'BEGIN { printf "  Swiss Ephemeris time / that median: %.0fx (target: at least 1000x)\n", s / m }'
fi
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) CPUs"
