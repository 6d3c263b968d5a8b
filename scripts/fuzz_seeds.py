"""Writes the fuzzers' seeds: archives of every compression method for the
targets that open archives, and bare compressed streams, each behind the byte
that picks its decoder, for the decoder target. Usage: fuzz_seeds.py FOLDER"""
import bz2
import io
import lzma
import os
import shutil
import subprocess
import sys
import tempfile
import zipfile
import zlib

out = sys.argv[1]
archives = os.path.join(out, "archives")
streams = os.path.join(out, "streams")
os.makedirs(archives, exist_ok=True)
os.makedirs(streams, exist_ok=True)

# Repetitive text compresses to little but decodes to more than a Deflate64
# window (64 KiB), so that the window slides within a small input.
TEXT = " ".join(f"word{i % 97}" for i in range(30000)).encode()
SHORT = b"seed text " * 40


def write(folder, name, data):
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def archive_of(build):
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w") as z:
        build(z)
    return buffer.getvalue()


def raw_deflate(data):
    compressor = zlib.compressobj(9, zlib.DEFLATED, -15)
    return compressor.compress(data) + compressor.flush()


def lzma_zip_stream(data):
    # ZIP's LZMA data: version 2 bytes, properties size 2 bytes, the 5
    # properties bytes of the raw stream, then the stream with an end marker.
    filters = [{"id": lzma.FILTER_LZMA1, "dict_size": 1 << 16, "lc": 3, "lp": 0, "pb": 2}]
    raw = lzma.compress(data, format=lzma.FORMAT_RAW, filters=filters)
    properties = bytes([(2 * 5 + 0) * 9 + 3]) + (1 << 16).to_bytes(4, "little")
    return b"\x10\x02\x05\x00" + properties + raw


def zstd_frame(data):
    # One frame of raw blocks (no module here compresses Zstandard).
    # Magic, a descriptor with no content size or checksum, a 64 KiB window.
    frame = b"\x28\xb5\x2f\xfd\x00\x30"
    for start in range(0, len(data), 1 << 16):
        block = data[start:start + (1 << 16)]
        last = start + (1 << 16) >= len(data)
        frame += ((len(block) << 3) | int(last)).to_bytes(3, "little") + block
    return frame


def with_method(name, method, data, packed, flag=0):
    """A stored entry of the packed bytes, relabelled as the method."""
    buffer = bytearray(archive_of(lambda z: z.writestr(zipfile.ZipInfo(name), packed)))
    for signature, flags, method_at, crc_at, size_at in (
            (b"PK\x03\x04", 6, 8, 14, 22), (b"PK\x01\x02", 8, 10, 16, 24)):
        at = buffer.find(signature)
        buffer[at + flags:at + flags + 2] = flag.to_bytes(2, "little")
        buffer[at + method_at:at + method_at + 2] = method.to_bytes(2, "little")
        buffer[at + crc_at:at + crc_at + 4] = zlib.crc32(data).to_bytes(4, "little")
        buffer[at + size_at:at + size_at + 4] = len(data).to_bytes(4, "little")
    return bytes(buffer)


# Archives: Python's own, a streamed one, one per method.
write(archives, "stored.zip", archive_of(
    lambda z: [z.writestr(zipfile.ZipInfo(f"d/f{i}.txt"), SHORT) for i in range(3)]))
write(archives, "deflated.zip", archive_of(
    lambda z: [z.writestr(f"f{i}", TEXT[:5000 * (i + 1)], zipfile.ZIP_DEFLATED)
               for i in range(3)]))


class Unseekable(io.RawIOBase):
    def __init__(self):
        self.data = bytearray()

    def writable(self):
        return True

    def write(self, b):
        self.data += b
        return len(b)


stream = Unseekable()
with zipfile.ZipFile(stream, "w", zipfile.ZIP_DEFLATED) as z:
    for i in range(3):
        with z.open(f"streamed{i}.txt", "w") as f:
            f.write(SHORT)
write(archives, "streamed.zip", bytes(stream.data))
write(archives, "bzip2.zip", archive_of(lambda z: z.writestr("b.txt", TEXT, zipfile.ZIP_BZIP2)))
write(archives, "lzma.zip", with_method("l.txt", 14, TEXT, lzma_zip_stream(TEXT), 2))
write(archives, "xz.zip", with_method("x.txt", 95, TEXT, lzma.compress(TEXT)))
write(archives, "zstd.zip", with_method("z.txt", 93, SHORT, zstd_frame(SHORT)))

# 7-Zip writes Deflate64, which nothing else here does.
sevenzip = shutil.which("7zz") or shutil.which("7z")
if sevenzip:
    with tempfile.TemporaryDirectory() as scratch:
        source = os.path.join(scratch, "text.txt")
        write(scratch, "text.txt", TEXT)
        target = os.path.join(scratch, "d64.zip")
        subprocess.run([sevenzip, "a", "-tzip", "-bd", "-y", "-mm=Deflate64", target, source],
                       check=True, stdout=subprocess.DEVNULL)
        shutil.copy(target, os.path.join(archives, "deflate64.zip"))

# Streams, behind the byte whose value modulo 8 picks the decoder in the
# order of the fuzz target: stored, deflated, Deflate64, bzip2, LZMA, LZMA
# with an end marker, Zstandard, xz.
for pick, data in ((0, SHORT), (1, raw_deflate(TEXT)), (2, raw_deflate(TEXT)),
                   (3, bz2.compress(TEXT)), (4, lzma_zip_stream(TEXT)),
                   (5, lzma_zip_stream(TEXT)), (6, zstd_frame(SHORT)), (7, lzma.compress(TEXT))):
    for piece in (0, 8, 40):
        write(streams, f"{pick}-{piece}", bytes([pick + piece]) + data)
