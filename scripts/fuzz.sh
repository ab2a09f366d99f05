#!/usr/bin/env bash
# Builds the libFuzzer targets (preset "fuzz", clang) and runs each for SECONDS (default 60).
# Findings are written to build/fuzz/findings/. Usage: scripts/fuzz.sh [SECONDS] [TARGET...]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-60}"
shift || true
"$root/scripts/build.sh" fuzz
cd "$root"
mapfile -t targets < <(if [ $# -gt 0 ]; then printf '%s\n' "$@"; else
  find build/fuzz/fuzz -maxdepth 2 -type f -name 'fuzz_*' -perm -u+x -printf '%f\n' | sort; fi)
mkdir -p build/fuzz/findings
for target in "${targets[@]}"; do
  [ -n "$target" ] || continue
  bin=$(find build/fuzz/fuzz -type f -name "$target" -perm -u+x | head -n 1)
  corpus="build/fuzz/corpus/$target"
  mkdir -p "$corpus"
  seeds="fuzz/seeds/$target"
  echo "fuzzing $target for ${seconds}s"
  args=("$corpus")
  [ -d "$seeds" ] && args+=("$seeds")
  "$bin" -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="build/fuzz/findings/$target-" \
    "${args[@]}" 2>&1 | grep -E '^(stat::number_of_executed_units|stat::new_units_added|==|SUMMARY)' || true
  if ls build/fuzz/findings/"$target"-* >/dev/null 2>&1; then
    echo "fuzz target $target found a failing input: see build/fuzz/findings/" >&2
    exit 1
  fi
done
