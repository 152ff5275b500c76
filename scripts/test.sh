#!/usr/bin/env bash
# Builds quorbel in the release and the sanitizer configuration and runs the whole test suite in both.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
jobs=$(nproc)
for preset in release sanitize; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  ctest --preset "$preset" -j "$jobs"
done
# A short fuzzing run of each target (clang, with both sanitizers).
scripts/fuzz.sh 60
