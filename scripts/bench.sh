#!/usr/bin/env bash
# Installs what is missing, builds a Release build in build/bench and runs the
# engine, worker and command line benchmark. Inputs are generated once and
# reused, in the RAM folder /dev/shm when there is one (the small-entry cases
# then time the program, not the disk), else in build/bench/data; extra
# arguments go to the benchmark (--runs N, --only a,c,d', --data FOLDER). Then
# the preview's scroll benchmark runs on (d').
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DKELVARO_ENGINE_ONLY=OFF \
  -DKELVARO_BUILD_TESTS=OFF -DKELVARO_BUILD_BENCH=ON
cmake --build build/bench -j 2 --target kelvaro_bench tarnwick-cli kelvaro_preview_scroll_bench
data=build/bench/data
if [ -d /dev/shm ] && [ -w /dev/shm ]; then data=/dev/shm/kelvaro-bench-$(id -u); fi
build/bench/bin/kelvaro_bench --data "$data" "$@"
# The preview of the million entries of (d'), when that input was made: the
# longest stall of the interface while its list is scrolled.
if [ -f "$data/d-1m-small-v1.zip" ]; then
  QT_QPA_PLATFORM=offscreen build/bench/bin/kelvaro_preview_scroll_bench "$data/d-1m-small-v1.zip"
fi
