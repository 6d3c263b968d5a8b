#!/usr/bin/env bash
# How much of the engine the fuzzers' corpora reach: builds the fuzz targets
# with clang's source coverage (no sanitizers), runs each over the corpus that
# scripts/fuzz.sh left in build/fuzz/corpus/<target> (and the seeds), and
# prints the engine's function, line and branch coverage.
# Usage: scripts/fuzz-coverage.sh   (after scripts/fuzz.sh)
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
if ! command -v llvm-cov-14 >/dev/null; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends llvm-14
fi
targets=(archive salvage run_ahead decoder report)

CC=clang CXX=clang++ cmake -S . -B build/fuzz-coverage -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKELVARO_ENGINE_ONLY=ON -DKELVARO_FUZZ=ON -DKELVARO_BUILD_BENCH=OFF -DKELVARO_BUILD_TESTS=ON \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link -fprofile-instr-generate -fcoverage-mapping" \
  -DCMAKE_EXE_LINKER_FLAGS="-fprofile-instr-generate"
cmake --build build/fuzz-coverage --target "${targets[@]/%/_fuzzer}"

python3 scripts/fuzz_seeds.py build/fuzz/seeds
profiles=build/fuzz-coverage/profiles
rm -rf "$profiles"
mkdir -p "$profiles"
objects=()
for target in "${targets[@]}"; do
  seeds=build/fuzz/seeds/archives
  [ "$target" = decoder ] && seeds=build/fuzz/seeds/streams
  mkdir -p build/fuzz/corpus/"$target"
  LLVM_PROFILE_FILE="$profiles/$target.profraw" build/fuzz-coverage/bin/"$target"_fuzzer \
    -runs=0 build/fuzz/corpus/"$target" "$seeds" >/dev/null 2>&1
  objects+=(-object build/fuzz-coverage/bin/"$target"_fuzzer)
done
llvm-profdata-14 merge -sparse "$profiles"/*.profraw -o "$profiles/all.profdata"
llvm-cov-14 report -instr-profile="$profiles/all.profdata" "${objects[@]:1}" \
  "$(pwd)/engine"
