#!/usr/bin/env bash
# Times the release build of quorbel on generated specifications of growing size and prints, per
# size: clauses, specification size, wall time, throughput, peak resident memory, output size and
# the ratio of the time to that of the previous size.
# Usage: bench/run.sh [shape] [sizes...]   (shape: prefix (default) or sentences)
set -euo pipefail
cd "$(dirname "$0")/.."
shape=${1:-prefix}
shift || true
sizes=${*:-10000 100000 1000000}
bin=build/release/quorbel
[ -x "$bin" ] || { cmake --preset release >/dev/null && cmake --build --preset release -j "$(nproc)" --target quorbel; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '%-9s %10s %9s %9s %10s %10s %7s\n' clauses spec_MB wall_s MB/s peak_MB out_MB ratio
prev=""
for n in $sizes; do
  python3 bench/gen.py "$n" "$shape" > "$work/spec"
  rm -rf "$work/out" && mkdir "$work/out"
  /usr/bin/time -f '%e %M' -o "$work/time" env LC_ALL=C.UTF-8 "$bin" "$work/spec" "$work/out" >/dev/null
  read -r wall rss < "$work/time"
  spec=$(stat -c %s "$work/spec")
  out=$(du -sb "$work/out" | cut -f1)
  ratio=$([ -n "$prev" ] && awk -v a="$wall" -v b="$prev" 'BEGIN { printf "%.1f", (b > 0 ? a / b : 0) }' || echo -)
  awk -v n="$n" -v s="$spec" -v w="$wall" -v r="$rss" -v o="$out" -v q="$ratio" 'BEGIN {
    printf "%-9d %10.1f %9.2f %9.1f %10.1f %10.1f %7s\n", n, s / 1e6, w, (w > 0 ? s / 1e6 / w : 0), r / 1024, o / 1e6, q }'
  prev=$wall
done
