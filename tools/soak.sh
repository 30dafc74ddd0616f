#!/usr/bin/env bash
# Reliability in CI: 50 kills of the game while it saves (the kill loop),
# 15 minutes of game time of the random player in the Release build for the
# memory gate (a leak raises the floor of resident memory after the warm-up;
# runs under 200 s are not judged, and in a 5-minute run the art of maps
# first visited late still raises the floor), then 2 minutes of it under AddressSanitizer +
# UndefinedBehaviorSanitizer.
#
# Assumes tools/test has built the release and asan presets before it
# (build/release and build/asan). Runs as root in a fresh clone, no display.
#
#   HF_KILLS=1000 HF_MEMORY_SECONDS=3600 HF_SOAK_SECONDS=3600 tools/soak.sh   # the long forms
#   HF_SOAK_RSS_LIMIT=5                       # % growth of the memory floor after the warm-up
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh

kills="${HF_KILLS:-50}"
soak_seconds="${HF_SOAK_SECONDS:-120}"
memory_seconds="${HF_MEMORY_SECONDS:-900}"
rss_limit="${HF_SOAK_RSS_LIMIT:-5}"
jobs="$(nproc)"
[ "$jobs" -gt 4 ] && jobs=4
work="$(mktemp -d "${TMPDIR:-/tmp}/hf_soak.XXXXXX")"
trap 'rm -rf "$work"' EXIT

# The kill loop is not part of the test suite: build it if tools/test did not.
cmake --build build/release -j "$(nproc)" --target hordefall hf_killloop
echo "== kill loop: $kills kills"
build/release/tools/killloop/hf_killloop --game build/release/src/hordefall --kills "$kills" \
  --jobs "$jobs" --seed 1 --dir "$work/kills"

echo "== memory: $memory_seconds s of game time"
status=0
build/release/src/hordefall --headless --seed 1 --dt 0.0166667 --store "$work/memory/prefs.db" \
  --soak "$memory_seconds" --soak-rss-limit "$rss_limit" > "$work/memory.log" 2>&1 || status=$?
grep -E '^soak:' "$work/memory.log" || true
if [ "$status" -ne 0 ]; then
  echo "memory: FAILED (exit status $status)"
  tail -n 40 "$work/memory.log"
  exit 1
fi

cmake --build build/asan -j "$(nproc)" --target hordefall
echo "== soak: $soak_seconds s of game time under the sanitizers"
ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:log_path=$work/asan" \
UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:log_path=$work/ubsan" \
  build/asan/src/hordefall --headless --seed 1 --dt 0.0166667 --store "$work/soak/prefs.db" \
  --soak "$soak_seconds" --soak-rss-limit "$rss_limit" > "$work/soak.log" 2>&1 || status=$?
grep -E '^soak:|soak: [0-9]' "$work/soak.log" || true
found=0
for f in "$work"/asan.* "$work"/ubsan.*; do
  [ -e "$f" ] || continue
  found=1
  echo "== sanitizer report $f"
  cat "$f"
done
if [ "$status" -ne 0 ] || [ "$found" -ne 0 ]; then
  echo "soak: FAILED (exit status $status)"
  tail -n 40 "$work/soak.log"
  exit 1
fi
echo "soak: no sanitizer findings"
