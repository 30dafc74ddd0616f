#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, ASan + UBSan) -- the parsers of outside
# input, and the real game played by random input -- and runs each one for
# SECONDS (default 60) on its seed corpus, all at once. Prints executions per
# target and fails when any target found a crash, a leak, a hang or ran out
# of memory; the input that did it is kept under build/fuzz/artifacts/.
#
#   tools/fuzz.sh            # CI: 60 s each
#   tools/fuzz.sh 1800       # a long run; FUZZ_FORKS=4 runs four processes per target
#   FUZZ_TARGETS="replay script" tools/fuzz.sh 300
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-${FUZZ_SECONDS:-60}}"
forks="${FUZZ_FORKS:-0}"
read -r -a targets <<<"${FUZZ_TARGETS:-scene_file script replay command_line prefs_values store_file game}"
tools/deps.sh

build=build/fuzz
compiler_c=clang-14
compiler_cxx=clang++-14
command -v "$compiler_cxx" >/dev/null || { compiler_c=clang; compiler_cxx=clang++; }
generator=()
[ ! -f "$build/CMakeCache.txt" ] && command -v ninja >/dev/null && generator=(-G Ninja)
CC="$compiler_c" CXX="$compiler_cxx" cmake -S . -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DHF_FUZZ=ON -DHF_BUILD_TESTS=OFF -DHF_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target "${targets[@]/#/fuzz_}"

# The store and replay targets write a file per input: keep that off the disk.
scratch="$(mktemp -d "$( [ -w /dev/shm ] && echo /dev/shm || echo /tmp )/hf_fuzz.XXXXXX")"
trap 'rm -rf "$scratch"' EXIT
touch "$scratch/start"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:symbolize=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
pids=()
for t in "${targets[@]}"; do
  mkdir -p "$build/work/$t" "$build/artifacts/$t" "$scratch/$t"
  extra=()
  [ "$forks" -gt 0 ] && extra+=(-fork="$forks" -ignore_crashes=0)
  # Files may be big: a scene nested thousands of levels deep is 100 KiB.
  # The game's input is a few hundred frames of play, which 4 KiB holds.
  case "$t" in
    game) extra+=(-max_len=4096) ;;
    *) extra+=(-max_len=262144) ;;
  esac
  # New inputs go to the work corpus; the seeds in the repo stay as they are.
  ( cd "$build/artifacts/$t" &&
    TMPDIR="$scratch/$t" exec "../../fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix=./ "${extra[@]}" "../../work/$t" "../../../../fuzz/corpus/$t" \
      >"../../$t.log" 2>&1 ) &
  pids+=($!)
done

failed=0
total=0
printf '%-14s %14s %10s  %s\n' target executions exec/s result
for i in "${!targets[@]}"; do
  t="${targets[$i]}"
  status=0
  wait "${pids[$i]}" || status=$?
  log="$build/$t.log"
  runs="$( (grep -oE 'stat::number_of_executed_units: [0-9]+' "$log" || true) | awk '{s += $2} END {print s + 0}')"
  # A forked run reports its children's progress lines instead.
  if [ "$runs" -eq 0 ]; then
    runs="$( (grep -oE '^#[0-9]+' "$log" || true) | tail -1 | tr -d '#')"
  fi
  runs="${runs:-0}"
  total=$((total + runs))
  found="$(find "$build/artifacts/$t" -type f -newer "$scratch/start" | wc -l)"
  result=ok
  if [ "$status" -ne 0 ] || [ "$found" -gt 0 ]; then
    result="FOUND $found input(s) in $build/artifacts/$t (exit $status, see $log)"
    failed=1
  fi
  printf '%-14s %14s %10s  %s\n' "$t" "$runs" "$((runs / (seconds > 0 ? seconds : 1)))" "$result"
done
printf '%-14s %14s\n' total "$total"
exit "$failed"
