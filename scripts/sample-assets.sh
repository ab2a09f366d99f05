#!/usr/bin/env bash
# Regenerates every committed drawn file: the interface skin (ui/skin/) and the sample content's
# art (content/sample/pictures/, content/sample/assets/, content/sample/sounds/).
# Usage: scripts/sample-assets.sh [PRESET]   (default: release)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
preset="${1:-release}"
"$root/scripts/install-deps.sh"
cd "$root"
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j "$("$root/scripts/jobs.sh")" --target folio-skin folio-sample-assets
bin="$root/build/$preset/tools"
# Only generated files live in these folders: clear them so nothing stale survives.
rm -f ui/skin/*.png ui/skin/skin.json
rm -rf content/sample/assets content/sample/sounds
rm -f content/sample/pictures/*.png
"$bin/folio-skin" --out ui/skin --languages user/texts/languages.json
"$bin/folio-sample-assets" --out content/sample
