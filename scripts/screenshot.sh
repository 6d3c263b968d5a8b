#!/usr/bin/env bash
# Shows one dialog of the program in a real X window under Xvfb and writes a
# PNG screenshot of it, to look at the program as a person would.
#   bash scripts/screenshot.sh <dialog> <out.png> [build folder]
# <dialog>: main, about, analysis, preview, file-saving, view-log, sample (one
# of every custom control on a skinned dialog) or splash.
set -euo pipefail
cd "$(dirname "$0")/.."
[ $# -ge 2 ] || { sed -n '2,6p' "$0"; exit 2; }
dialog="$1"
out="$(realpath -m "$2")"
build="${3:-build/skin}"

cmake --build "$build" -j2 --target kelvaro_skin_preview >/dev/null
mkdir -p "$(dirname "$out")"
QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x900x24" \
  "$build/bin/kelvaro_skin_preview" "$dialog" --screenshot "$out" --delay 1200
echo "$out"
