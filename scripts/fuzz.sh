#!/usr/bin/env bash
# Builds the fuzz targets (clang, AddressSanitizer, UndefinedBehaviorSanitizer) and runs each for
# the given number of seconds (default 60), seeded with the specifications of the golden cases.
# A crash, sanitizer report, leak or timeout fails the run and leaves the input in build/fuzz/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)"
seeds=$(mktemp -d)
trap 'rm -rf "$seeds"' EXIT
i=0
while IFS= read -r -d '' spec; do
  cp "$spec" "$seeds/seed$i"
  i=$((i + 1))
done < <(find tests/cases examples \( -name spec -o -name '*.spec' \) -print0 | sort -z)
for target in ParserFuzz PipelineFuzz; do
  corpus="build/fuzz/corpus-$target"
  mkdir -p "$corpus"
  echo "fuzzing $target for ${seconds}s"
  (cd build/fuzz && ASAN_OPTIONS=detect_leaks=1 "./fuzz/$target" -max_total_time="$seconds" \
     -timeout=10 -rss_limit_mb=6144 -max_len=4096 -print_final_stats=0 \
     "corpus-$target" "$seeds" 2>&1 | tail -n 5)
done
