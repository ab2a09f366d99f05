#!/usr/bin/env bash
# Regenerates every committed drawn file: the interface skin (ui/skin/).
# Usage: scripts/sample-assets.sh [PRESET]   (default: release)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
preset="${1:-release}"
"$root/scripts/install-deps.sh"
cd "$root"
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j "$("$root/scripts/jobs.sh")" --target folio-skin
bin="$root/build/$preset/tools"
# Only generated files live in these folders: clear them so nothing stale survives.
rm -f ui/skin/*.png ui/skin/skin.json
"$bin/folio-skin" --out ui/skin
