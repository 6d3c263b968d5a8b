#!/usr/bin/env bash
# Fuzzes the archive engine with libFuzzer under AddressSanitizer and
# UndefinedBehaviorSanitizer, one target after the other: the opening and
# extraction of any bytes in both repair modes, the same with salvage on, the
# run-ahead extraction on two threads, each decoder on its own, and the
# command line's report. Findings go to build/fuzz/findings/<target>/.
# Usage: scripts/fuzz.sh [seconds per target] [target...]   (default 300, all)
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
seconds="${1:-300}"
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(archive salvage run_ahead decoder report)

CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKELVARO_ENGINE_ONLY=ON -DKELVARO_FUZZ=ON -DKELVARO_BUILD_BENCH=OFF \
  -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined,fuzzer-no-link -fno-sanitize-recover=all" \
  ${KELVARO_FUZZ_CMAKE_FLAGS:-}
cmake --build build/fuzz --target "${targets[@]/%/_fuzzer}"

python3 scripts/fuzz_seeds.py build/fuzz/seeds

for target in "${targets[@]}"; do
  seeds=build/fuzz/seeds/archives
  [ "$target" = decoder ] && seeds=build/fuzz/seeds/streams
  corpus=build/fuzz/corpus/$target
  findings=build/fuzz/findings/$target
  mkdir -p "$corpus" "$findings"
  echo "== $target: $seconds s"
  build/fuzz/bin/"$target"_fuzzer "$corpus" "$seeds" -max_total_time="$seconds" \
    -max_len=65536 -timeout=20 -rss_limit_mb=2048 -artifact_prefix="$findings/" \
    -print_final_stats=1
done
