#!/usr/bin/env bash
# Installs what is missing, builds, installs Kelvaro for the current user
# (~/.local: the program Tarnwick, tarnwick-cli with its manual page, the skins,
# the help manual, the desktop entry and the icon), registers Tarnwick with the
# desktop as a program that opens ZIP archives, writes the installation
# settings if there are none yet, and starts Tarnwick with the given arguments.
#
# bash scripts/run.sh --uninstall removes what the install put in place (from
# the manifest it kept) and leaves the activity log and MORVE.conf alone.
set -euo pipefail
cd "$(dirname "$0")/.."

prefix="${KELVARO_PREFIX:-$HOME/.local}"
config="${XDG_CONFIG_HOME:-$HOME/.config}"
data="${XDG_DATA_HOME:-$HOME/.local/share}/Kelvaro"
manifest="$data/install-manifest.txt"
applications="$prefix/share/applications"
hicolor="$prefix/share/icons/hicolor"

# The desktop's caches of entries and icons follow what is installed. An icon
# cache is refreshed only where the user has one: a new one would hide icons
# installed later without a cache update.
refresh_desktop_caches() {
  update-desktop-database -q "$applications" 2>/dev/null || true
  if [ -e "$hicolor/icon-theme.cache" ] && command -v gtk-update-icon-cache >/dev/null; then
    gtk-update-icon-cache -q -t -f "$hicolor" || true
  fi
}

if [ "${1:-}" = "--uninstall" ]; then
  if [ ! -f "$manifest" ]; then
    echo "Nothing to uninstall: $manifest is missing." >&2
    exit 1
  fi
  while IFS= read -r file; do
    [ -n "$file" ] || continue
    rm -f -- "$file"
    # Folders the install made and left empty go too; the log's folder keeps the log.
    folder=$(dirname -- "$file")
    while [ "$folder" != "$prefix" ] && [ "$folder" != "/" ] && rmdir -- "$folder" 2>/dev/null; do
      folder=$(dirname -- "$folder")
    done
  done <"$manifest"
  rm -f -- "$manifest"
  refresh_desktop_caches
  echo "Removed Kelvaro from $prefix; kept $data (the activity log) and $config/MORVE.conf."
  exit 0
fi

bash scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DKELVARO_BUILD_TESTS=OFF -DKELVARO_BUILD_BENCH=OFF -DCMAKE_INSTALL_PREFIX="$prefix"
cmake --build build/release -j "$(nproc)"
cmake --install build/release >/dev/null
mkdir -p "$data"
cp build/release/install_manifest.txt "$manifest"

# The desktop entry offers Tarnwick in "Open with" for application/zip once the
# desktop's cache of entries knows it.
desktop-file-validate "$applications/kelvaro.desktop"
refresh_desktop_caches
echo "Installed Tarnwick and tarnwick-cli in $prefix/bin, their files in $prefix/share."
echo "Remove them with: bash scripts/run.sh --uninstall"

# MORVE.conf names the FilePath folder that holds the activity log
# (and, when it has one, a help folder of its own). An existing file is the
# user's and stays as it is.
mkdir -p "$config"
if [ ! -e "$config/MORVE.conf" ]; then
  printf '[General]\nFilePath=%s\n' "$data" >"$config/MORVE.conf"
  echo "Wrote $config/MORVE.conf (FilePath=$data)"
fi

exec "$prefix/bin/Tarnwick" "$@"
