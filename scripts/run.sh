#!/usr/bin/env bash
# Installs what is missing, builds, installs Kelvaro for the current user
# (~/.local: the program Tarnwick, tarnwick-cli and the skins), writes the
# installation settings if there are none yet, and starts Tarnwick with the
# given arguments.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

prefix="${KELVARO_PREFIX:-$HOME/.local}"
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DKELVARO_BUILD_TESTS=OFF -DKELVARO_BUILD_BENCH=OFF -DCMAKE_INSTALL_PREFIX="$prefix"
cmake --build build/release -j "$(nproc)"
cmake --install build/release >/dev/null

# The program only reads MORVE.conf; its FilePath folder holds the activity log
# and the help. An existing file is the user's and stays as it is.
config="${XDG_CONFIG_HOME:-$HOME/.config}"
data="${XDG_DATA_HOME:-$HOME/.local/share}/Kelvaro"
mkdir -p "$config" "$data"
if [ ! -e "$config/MORVE.conf" ]; then
  printf '[General]\nFilePath=%s\n' "$data" >"$config/MORVE.conf"
  echo "Wrote $config/MORVE.conf (FilePath=$data)"
fi

exec "$prefix/bin/Tarnwick" "$@"
