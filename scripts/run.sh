#!/usr/bin/env bash
# Installs what is missing, builds the release preset and runs the main job: the sample
# chapter in the terminal player.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/build.sh" release
cd "$root"
exec build/release/tools/folio-play --prices content/sample/first-chapter.prices.json \
  content/sample/first-chapter.csv "$@"
