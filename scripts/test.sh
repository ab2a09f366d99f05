#!/usr/bin/env bash
# Installs what is missing, builds the tests with AddressSanitizer and UndefinedBehaviorSanitizer,
# runs them, then builds the libFuzzer targets and runs each one briefly so they keep working.
# Usage: scripts/test.sh   (FOLIO_FUZZ_SECONDS sets the fuzz time per target, default 5)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
jobs="$("$root/scripts/jobs.sh")"
"$root/scripts/build.sh" asan
ctest --preset asan -j "$jobs"
"$root/scripts/fuzz.sh" "${FOLIO_FUZZ_SECONDS:-5}"
