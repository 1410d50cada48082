#!/usr/bin/env bash
# Builds the libFuzzer harnesses of fuzz/ with clang (address and undefined-behaviour
# sanitizers on) and runs each for a set time.
#
#   scripts/fuzz.sh [SECONDS]       SECONDS per harness, default 60
#
# Environment:
#   SAKU_FUZZ_BUILD_DIR   build folder (default build-fuzz)
#   SAKU_FUZZ_JOBS        harnesses run at the same time (default 1)
#   SAKU_FUZZ_ONLY        space-separated harness names to run (default: all of fuzz/*.cpp)
#
# Each harness starts from its seeds in fuzz/corpus/<name>/ (never written to) and keeps
# what it finds in <build>/corpus/<name>/, so a later run goes on from there. Any crash,
# leak, undefined behaviour or failed check of a harness fails the script; the input that
# caused it is kept as <build>/findings/<name>/crash-* (or leak-*, timeout-*), and the log
# as <build>/findings/<name>.log. An input that takes more than 10 s counts as a hang.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-60}"
case "$seconds" in '' | *[!0-9]*) echo "usage: $0 [SECONDS]" >&2; exit 2 ;; esac
build="${SAKU_FUZZ_BUILD_DIR:-$root/build-fuzz}"
jobs="${SAKU_FUZZ_JOBS:-1}"

# libclang-rt holds libFuzzer and the sanitizer runtimes; clang only recommends it.
"$root/scripts/ensure-packages.sh" clang libclang-rt-14-dev cmake pkg-config libpng-dev \
  libhowardhinnant-date-dev tzdata
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DSAKU_FUZZ=ON -DSAKU_BUILD_TESTS=OFF -DSAKU_BUILD_BENCH=OFF -DSAKU_WITH_SDL=OFF >/dev/null

names=()
if [ -n "${SAKU_FUZZ_ONLY:-}" ]; then
  read -r -a names <<<"$SAKU_FUZZ_ONLY"
else
  for f in "$root"/fuzz/*.cpp; do names+=("$(basename "$f" .cpp)"); done
fi
targets=()
for n in "${names[@]}"; do targets+=("fuzz_$n"); done
if ! cmake --build "$build" -j"$(nproc)" --target "${targets[@]}" >"$build/build.log" 2>&1; then
  tail -n 40 "$build/build.log" >&2
  echo "fuzz: the build failed (log: $build/build.log)" >&2
  exit 1
fi

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:${UBSAN_OPTIONS:-}"

run_one() {
  local n="$1"
  local corpus="$build/corpus/$n" findings="$build/findings/$n"
  mkdir -p "$corpus" "$findings"
  # Inputs of 1 kB hold several eclipses, a site table or a long script; only the run of
  # element files needs room for a few files.
  local maxlen=1024
  [ "$n" = element_sequence ] && maxlen=4096
  # -close_fd_mask=3: the programs' own messages (a damaged element file on standard error)
  # are dropped; libFuzzer and the sanitizers still report. Run a harness on a kept input
  # by hand to see a failed check's message.
  if "$build/fuzz_$n" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -close_fd_mask=3 -max_len="$maxlen" -print_final_stats=1 -artifact_prefix="$findings/" \
      "$corpus" "$root/fuzz/corpus/$n" >"$build/findings/$n.log" 2>&1; then
    local runs
    runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$build/findings/$n.log")"
    echo "fuzz_$n: ok, ${runs:-?} executions in ${seconds} s"
  else
    echo "fuzz_$n: FAILED (log: $build/findings/$n.log)"
    grep -E "ERROR|runtime error|check failed|SUMMARY" "$build/findings/$n.log" | head -n 5 || true
    return 1
  fi
}

status=0
pids=()
for n in "${names[@]}"; do
  run_one "$n" &
  pids+=($!)
  if [ "${#pids[@]}" -ge "$jobs" ]; then
    wait "${pids[0]}" || status=1
    pids=("${pids[@]:1}")
  fi
done
for p in "${pids[@]}"; do wait "$p" || status=1; done
exit $status
