#!/usr/bin/env bash
# Shows one dialog of the program in a real X window under Xvfb and writes a
# PNG screenshot of it, to look at the program as a person would.
#   bash scripts/screenshot.sh <dialog> <out.png> [build folder]
# <dialog>: main, about, analysis, preview, file-saving, view-log, sample (one
# of every custom control on a skinned dialog) or splash; tarnwick and
# tarnwick-about show the program's real main window, with a few archives
# listed, and its About dialog.
set -euo pipefail
cd "$(dirname "$0")/.."
[ $# -ge 2 ] || { sed -n '2,6p' "$0"; exit 2; }
dialog="$1"
out="$(realpath -m "$2")"
build="${3:-build/skin}"

mkdir -p "$(dirname "$out")"
screen=(xvfb-run -a -s "-screen 0 1280x900x24")
case "$dialog" in
  tarnwick|tarnwick-about)
    cmake --build "$build" -j2 --target kelvaro_main_preview >/dev/null
    # A private installation: the sample archives, and the log, stay in it.
    scratch="$(mktemp -d)"
    trap 'rm -rf "$scratch"' EXIT
    mkdir -p "$scratch/config" "$scratch/Archives"
    printf '[General]\nFilePath=%s\n' "$scratch" >"$scratch/config/MORVE.conf"
    archives=()
    for name in "Quarterly Report 2026.zip" photos-holiday.zip backup_projects.zip; do
      : >"$scratch/Archives/$name"
      archives+=("$scratch/Archives/$name")
    done
    about=()
    [ "$dialog" = tarnwick-about ] && about=(--about)
    XDG_CONFIG_HOME="$scratch/config" QT_QPA_PLATFORM=xcb "${screen[@]}" \
      "$build/bin/kelvaro_main_preview" "${about[@]}" --screenshot "$out" --delay 1200 \
      "${archives[@]}"
    ;;
  *)
    cmake --build "$build" -j2 --target kelvaro_skin_preview >/dev/null
    QT_QPA_PLATFORM=xcb "${screen[@]}" \
      "$build/bin/kelvaro_skin_preview" "$dialog" --screenshot "$out" --delay 1200
    ;;
esac
echo "$out"
