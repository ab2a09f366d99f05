#!/usr/bin/env bash
# Installs what is missing, builds the release preset and runs the main job: the sample's
# first chapter in the reader window (folio-preview, on the embedded game server). Without a
# display it reads the chapter headless by itself and says where the screenshots are.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/build.sh" release
cd "$root"
chapter=(content/sample/first-chapter.csv
  --prices content/sample/first-chapter.prices.json
  --aliases content/sample/novels/harbor-light/chapter-1.aliases.txt)
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec build/release/tools/folio-preview "${chapter[@]}" "$@"
fi
echo "No display: reading the chapter headless; screenshots go to build/screenshots" >&2
exec build/release/tools/folio-preview "${chapter[@]}" --headless --autoplay \
  --screenshots build/screenshots "$@"
