#!/usr/bin/env bash
# Fails when a test, benchmark or fuzzer builds a path straight from the
# temporary folder: copies of the suite that run at once (two builds, or
# ctest -j with several runs) collide over fixed names there. Each takes a
# folder of its own from test::ScratchDir (tests/support/scratch_dir.h).
set -euo pipefail
cd "$(dirname "$0")/.."
if found="$(grep -rn --include='*.cpp' --include='*.h' 'temp_directory_path' tests bench fuzz | grep -v '^tests/support/')"; then
  echo "$found" >&2
  echo "check_scratch: take scratch files from test::ScratchDir (tests/support/scratch_dir.h)" >&2
  exit 1
fi
