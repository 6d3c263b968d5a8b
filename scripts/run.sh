#!/usr/bin/env bash
# Installs what is missing, builds, installs Kelvaro for the current user
# (~/.local) and starts it with the given arguments.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

prefix="${KELVARO_PREFIX:-$HOME/.local}"
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DKELVARO_BUILD_TESTS=OFF -DKELVARO_BUILD_BENCH=OFF -DCMAKE_INSTALL_PREFIX="$prefix"
cmake --build build/release -j "$(nproc)"
cmake --install build/release >/dev/null

exec "$prefix/bin/tarnwick-cli" "$@"
