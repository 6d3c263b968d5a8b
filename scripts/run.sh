#!/usr/bin/env bash
# Installs what is missing, builds, installs Kelvaro for the current user
# (~/.local: the program Tarnwick, tarnwick-cli with its manual page, the skins,
# the help manual, the desktop entry and the icon), registers Tarnwick with the
# desktop as a program that opens ZIP archives, writes the installation
# settings if there are none yet, and starts Tarnwick with the given arguments.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

prefix="${KELVARO_PREFIX:-$HOME/.local}"
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DKELVARO_BUILD_TESTS=OFF -DKELVARO_BUILD_BENCH=OFF -DCMAKE_INSTALL_PREFIX="$prefix"
cmake --build build/release -j "$(nproc)"
cmake --install build/release >/dev/null

# The desktop entry offers Tarnwick in "Open with" for application/zip once the
# desktop's cache of entries knows it; the icon cache is refreshed likewise.
applications="$prefix/share/applications"
desktop-file-validate "$applications/kelvaro.desktop"
update-desktop-database -q "$applications" || true
if command -v gtk-update-icon-cache >/dev/null; then
  gtk-update-icon-cache -q -t -f "$prefix/share/icons/hicolor" || true
fi

# The program only reads MORVE.conf; its FilePath folder holds the activity log
# (and, when it has one, a help folder of its own). An existing file is the
# user's and stays as it is.
config="${XDG_CONFIG_HOME:-$HOME/.config}"
data="${XDG_DATA_HOME:-$HOME/.local/share}/Kelvaro"
mkdir -p "$config" "$data"
if [ ! -e "$config/MORVE.conf" ]; then
  printf '[General]\nFilePath=%s\n' "$data" >"$config/MORVE.conf"
  echo "Wrote $config/MORVE.conf (FilePath=$data)"
fi

exec "$prefix/bin/Tarnwick" "$@"
