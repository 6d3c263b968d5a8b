#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: first the
# whole project, then the engine again under AddressSanitizer and
# UndefinedBehaviorSanitizer, and its two-thread extraction under
# ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

jobs=$(nproc)

bash scripts/check-layers.sh

cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELVARO_WARNINGS_AS_ERRORS=ON
cmake --build build/test -j "$jobs"
ctest --test-dir build/test --output-on-failure -j "$jobs"

cmake -S . -B build/sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKELVARO_ENGINE_ONLY=ON \
  -DKELVARO_BUILD_BENCH=OFF -DKELVARO_WARNINGS_AS_ERRORS=ON \
  -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
cmake --build build/sanitize -j "$jobs"
ctest --test-dir build/sanitize --output-on-failure -j "$jobs" -LE slow

cmake -S . -B build/threads -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELVARO_ENGINE_ONLY=ON \
  -DKELVARO_BUILD_BENCH=OFF -DKELVARO_WARNINGS_AS_ERRORS=ON \
  -DCMAKE_CXX_FLAGS="-fsanitize=thread -fno-omit-frame-pointer"
cmake --build build/threads -j "$jobs" --target engine_tests
# Without address randomisation: ThreadSanitizer refuses some kernels' layouts.
setarch "$(uname -m)" -R build/threads/bin/engine_tests --gtest_filter='RunAhead*'
