#!/usr/bin/env bash
# Installs what is missing, builds the release preset and opens the reader window: `folio` on
# its embedded game server with the sample content. Without a display (or when no window can
# be opened) it reads the sample by itself headless and says where the screenshots are.
# Arguments go to `folio`. FOLIO_PROGRAM runs that program instead of building one.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
if [ -n "${FOLIO_PROGRAM:-}" ]; then
  program="$FOLIO_PROGRAM"
else
  "$root/scripts/build.sh" release
  program="$root/build/release/bin/folio"
fi
cd "$root"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  status=0
  "$program" "$@" || status=$?
  if [ "$status" -ne 3 ]; then
    exit "$status"
  fi
  echo "The reader window could not be opened: reading headless instead" >&2
else
  echo "No display: reading headless" >&2
fi
status=0
"$program" --headless --autoplay --screenshots build/screenshots "$@" || status=$?
echo "Screenshots: $root/build/screenshots" >&2
exit "$status"
