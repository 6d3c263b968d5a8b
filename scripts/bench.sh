#!/usr/bin/env bash
# Installs what is missing, builds a Release build in build/bench and runs the
# engine and worker benchmark. Inputs are generated once into build/bench/data and reused;
# extra arguments go to the benchmark (--runs N, --only a|b|c, --data FOLDER).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DKELVARO_ENGINE_ONLY=OFF \
  -DKELVARO_BUILD_TESTS=OFF -DKELVARO_BUILD_BENCH=ON
cmake --build build/bench -j 2 --target kelvaro_bench
exec build/bench/bin/kelvaro_bench --data build/bench/data "$@"
