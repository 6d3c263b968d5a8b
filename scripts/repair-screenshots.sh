#!/usr/bin/env bash
# Runs a repair run in real X windows under Xvfb and writes the pictures of it
# that the README and the help manual show: docs/main.png (the main window with
# three archives chosen), docs/preview.png (the preview listing the entries of
# a damaged archive) and docs/completion.png (the end of the repair).
#   bash scripts/repair-screenshots.sh [build folder]
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/run}"

cmake --build "$build" -j2 --target kelvaro_repair_screenshots kelvaro_skin >/dev/null
mkdir -p docs
QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x900x24" \
  "$build/bin/kelvaro_repair_screenshots" docs/main.png docs/preview.png docs/completion.png
ls -l docs/main.png docs/preview.png docs/completion.png
