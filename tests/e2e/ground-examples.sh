#!/usr/bin/env bash
# Translates every bundled example specification and grounds each of its level programs on every
# bundled instance with gringo: the generated rules have to be accepted (syntax and safety) by the
# grounder the output is meant for.
# Usage: ground-examples.sh QUORBEL EXAMPLES_DIR
set -euo pipefail
quorbel=$1
examples=$2
command -v gringo >/dev/null || { echo "gringo is not installed (scripts/deps.sh installs it)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
specs=("$examples"/*.spec)
instances=("$examples"/instances/*.lp)
[ -e "${specs[0]}" ] && [ -e "${instances[0]}" ] || { echo "no examples found in $examples" >&2; exit 1; }
failures=0
for spec in "${specs[@]}"; do
  out="$work/$(basename "$spec" .spec)"
  mkdir "$out"
  if ! "$quorbel" "$spec" "$out" >"$work/stdout"; then
    echo "FAIL: quorbel $spec" >&2
    failures=$((failures + 1))
    continue
  fi
  levels=("$out"/[0-9]*.lp)
  [ -e "${levels[0]}" ] || { echo "FAIL: $spec gave no level program" >&2; failures=$((failures + 1)); continue; }
  for level in "${levels[@]}"; do
    for instance in "${instances[@]}"; do
      if ! cat "$level" "$instance" | gringo --text >/dev/null 2>"$work/stderr"; then
        echo "FAIL: $(basename "$spec") $(basename "$level") on $(basename "$instance"):" >&2
        cat "$work/stderr" >&2
        failures=$((failures + 1))
      fi
    done
  done
done
[ "$failures" -eq 0 ]
