#!/usr/bin/env bash
# Fuzzes the archive engine with libFuzzer under AddressSanitizer and
# UndefinedBehaviorSanitizer: opens any bytes in both repair modes, lists and
# extracts them. Usage: scripts/fuzz.sh [seconds]   (default 300)
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
seconds="${1:-300}"

CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKELVARO_ENGINE_ONLY=ON -DKELVARO_FUZZ=ON -DKELVARO_BUILD_BENCH=OFF \
  -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined,fuzzer-no-link -fno-sanitize-recover=all"
cmake --build build/fuzz --target archive_fuzzer

# Seeds: a few ordinary archives, written by Python's own zip module, and
# one for each compression method beyond deflate.
corpus=build/fuzz/corpus
mkdir -p "$corpus"
python3 - "$corpus" <<'PY'
import io, sys, zipfile, zlib
out = sys.argv[1]
def save(name, build):
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w") as archive:
        build(archive)
    open(f"{out}/{name}", "wb").write(buffer.getvalue())
save("stored.zip", lambda z: [z.writestr(zipfile.ZipInfo(f"d/f{i}.txt"), f"text {i}" * 5) for i in range(3)])
save("deflated.zip", lambda z: [z.writestr(f"f{i}", bytes(range(256)) * 4, zipfile.ZIP_DEFLATED) for i in range(3)])
class Unseekable(io.RawIOBase):
    def __init__(self): self.data = bytearray()
    def writable(self): return True
    def write(self, b): self.data += b; return len(b)
stream = Unseekable()
with zipfile.ZipFile(stream, "w", zipfile.ZIP_DEFLATED) as z:
    for i in range(3):
        with z.open(f"streamed{i}.txt", "w") as f:
            f.write(b"streamed data " * 20)
open(f"{out}/streamed.zip", "wb").write(bytes(stream.data))
# A Zstandard entry (method 93): one frame of one raw block, which no module
# here writes.
text = b"zstandard seed " * 8
frame = b"\x28\xb5\x2f\xfd\x20" + bytes([len(text)]) + (len(text) * 8 + 1).to_bytes(3, "little") + text
info = zipfile.ZipInfo("z.txt")
info.compress_type = zipfile.ZIP_STORED
buffer = io.BytesIO()
with zipfile.ZipFile(buffer, "w") as z:
    z.writestr(info, frame)
data = bytearray(buffer.getvalue())
# Written as stored; the method, CRC-32 and uncompressed size become those of
# the Zstandard entry (offsets in the local and the central header).
for signature, method, crc, size in ((b"PK\x03\x04", 8, 14, 22), (b"PK\x01\x02", 10, 16, 24)):
    position = data.find(signature)
    data[position + method:position + method + 2] = (93).to_bytes(2, "little")
    data[position + crc:position + crc + 4] = zlib.crc32(text).to_bytes(4, "little")
    data[position + size:position + size + 4] = len(text).to_bytes(4, "little")
open(f"{out}/zstd.zip", "wb").write(bytes(data))
PY
# One archive per method beyond deflate that 7-Zip writes.
seed_content=build/fuzz/seed.txt
python3 -c 'print(" ".join(f"word{i % 97}" for i in range(600)))' > "$seed_content"
for method in Deflate64 BZip2 LZMA XZ; do
  rm -f "$corpus/$method.zip"
  7zz a -tzip -bd -y -mm="$method" "$corpus/$method.zip" "$seed_content" >/dev/null
done

mkdir -p build/fuzz/findings
build/fuzz/bin/archive_fuzzer "$corpus" -max_total_time="$seconds" -max_len=8192 \
  -timeout=10 -rss_limit_mb=2048 -artifact_prefix=build/fuzz/findings/ -print_final_stats=1
