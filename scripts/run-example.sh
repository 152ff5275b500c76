#!/usr/bin/env bash
# Builds quorbel (release) and translates the bundled example specification into out/.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target quorbel
mkdir -p out
build/release/quorbel examples/coloring.spec out
