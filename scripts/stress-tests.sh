#!/usr/bin/env bash
# Runs the sanitizer test suite as a slow, busy CI machine would: builds the asan preset, then
# runs ctest ROUNDS times (default 5) pinned to two cores while CPU-bound load shares them, and
# lists every test that failed in at least one round. Exits 1 when any test failed.
# Usage: scripts/stress-tests.sh [ROUNDS]
#   STRESS_CPUS   the cores to pin to (default 0,1)
#   STRESS_LOAD   how many busy processes run beside the suite (default: one per pinned core)
# Each round's ctest output is kept in build/asan/stress/round-N.log.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
rounds="${1:-5}"
if ! [[ "$rounds" =~ ^[1-9][0-9]*$ ]]; then
  echo "usage: scripts/stress-tests.sh [ROUNDS]   (ROUNDS a positive whole number)" >&2
  exit 2
fi
cpus="${STRESS_CPUS:-0,1}"
pin=(taskset -c "$cpus")
cores="$("${pin[@]}" nproc)"
load="${STRESS_LOAD:-$cores}"

cd "$root"
# Built on the same cores, so the compile jobs follow the pinned core count too.
"${pin[@]}" scripts/build.sh asan
jobs="$("${pin[@]}" scripts/jobs.sh)"

logs="build/asan/stress"
mkdir -p "$logs"
rm -f "$logs"/round-*.log

# Everything started in the background (the load and the running ctest) ends with the script.
children=()
stop_children() {
  local pid
  for pid in "${children[@]}"; do
    kill "$pid" 2>/dev/null || true
  done
  for pid in "${children[@]}"; do
    wait "$pid" 2>/dev/null || true
  done
  children=()
}
trap stop_children EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# Each busy loop also ends by itself once this script is gone, however it ended.
for _ in $(seq 1 "$load"); do
  "${pin[@]}" bash -c 'while kill -0 "$1" 2>/dev/null; do for _ in {1..20000}; do :; done; done' \
    busy "$$" &
  children+=("$!")
done
echo "stress: $rounds rounds on cores $cpus ($cores cores, ctest -j $jobs) beside $load busy processes"

declare -A failures=()
for round in $(seq 1 "$rounds"); do
  log="$logs/round-$round.log"
  start=$SECONDS
  status=0
  # In the background, so that a signal reaches the traps at once rather than after the round.
  "${pin[@]}" ctest --preset asan -j "$jobs" >"$log" 2>&1 &
  ctest_pid=$!
  children+=("$ctest_pid")
  wait "$ctest_pid" || status=$?
  unset 'children[-1]'
  took=$((SECONDS - start))
  # ctest lists failures as "<tab>  12 - Suite.Name (Failed)" after "The following tests FAILED:".
  mapfile -t failed < <(sed -n '/The following tests FAILED:/,$p' "$log" |
    sed -nE 's/^[[:space:]]+[0-9]+ - ([^ ]+) \(.*\)$/\1/p')
  if [ "$status" -eq 0 ]; then
    echo "round $round/$rounds: all passed (${took}s)"
  elif [ ${#failed[@]} -eq 0 ]; then
    echo "round $round/$rounds: ctest exited $status without naming a test (${took}s); see $log"
    failures["(ctest exited $status)"]=$(( ${failures["(ctest exited $status)"]:-0} + 1 ))
  else
    echo "round $round/$rounds: ${#failed[@]} failed (${took}s); see $log"
    for name in "${failed[@]}"; do
      echo "  $name"
      failures["$name"]=$(( ${failures["$name"]:-0} + 1 ))
    done
  fi
done

if [ ${#failures[@]} -eq 0 ]; then
  echo "stress: no test failed in $rounds rounds"
  exit 0
fi
echo "stress: tests that failed at least once:"
for name in "${!failures[@]}"; do
  echo "  $name (${failures[$name]} of $rounds rounds)"
done | sort
exit 1
