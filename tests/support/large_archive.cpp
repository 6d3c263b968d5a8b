/*
 * Builds the archive front to back while keeping in memory only the compressed zeros and the
 * headers. The CRC and the deflated stream are computed first, since each local header goes out
 * ahead of its data. Each Record keeps the offset its entry started at, and the same records later
 * produce the central directory, followed by the end records that point back to it. All offsets
 * come from the count kept by Out, so every byte and every hole has to pass through Put or Skip.
 * FileCrc32 stands apart and checksums a file block by block.
 */
#include "tests/support/large_archive.h"

#include <zlib.h>

#include <fstream>
#include <stdexcept>
#include <vector>

#include "tests/support/zip_writer.h"

namespace kelvaro::test {
namespace {

// kZerosSize is exactly 72 of these chunks, and one chunk still fits the 32-bit uInt lengths that
// zlib takes.
constexpr std::uint64_t kChunk = 64 * 1024 * 1024;

// Zeros deflate to the same bytes chunk after chunk: a full flush ends each
// chunk on a byte boundary with nothing shared across it, so one compressed
// chunk repeated, then a final empty block, is a valid stream.
std::string DeflatedZeros(std::uint64_t size) {
    static_assert(LargeArchive::kZerosSize % kChunk == 0);
    const std::vector<unsigned char> zeros(kChunk, 0);
    z_stream stream{};
    deflateInit2(&stream, 1, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // deflateBound reckons with a single Z_FINISH call; the 64 bytes more leave room for the
    // marker that a full flush appends.
    std::string chunk(deflateBound(&stream, kChunk) + 64, '\0');
    stream.next_in = const_cast<unsigned char*>(zeros.data());
    stream.avail_in = static_cast<uInt>(kChunk);
    stream.next_out = reinterpret_cast<Bytef*>(chunk.data());
    stream.avail_out = static_cast<uInt>(chunk.size());
    deflate(&stream, Z_FULL_FLUSH);
    chunk.resize(stream.total_out);
    deflateEnd(&stream);
    std::string out;
    // A size that is no multiple of kChunk would be rounded up to the next chunk, which is what
    // the assertion above rules out.
    for (std::uint64_t done = 0; done < size; done += kChunk) out += chunk;
    // The explicit length 2 is needed because the second byte is NUL and would otherwise end the
    // literal.
    return out + std::string("\x03\x00", 2);
}

std::uint32_t ZerosCrc(std::uint64_t size) {
    const std::vector<unsigned char> zeros(kChunk, 0);
    const uLong chunkCrc = crc32(0, zeros.data(), static_cast<uInt>(kChunk));
    uLong crc = 0;
    for (std::uint64_t done = 0; done < size; done += kChunk) {
        // crc32_combine derives the CRC of two joined pieces from their CRCs and the second one's
        // length, so 64 MiB are hashed once instead of 72 times. The start value 0 is the CRC of
        // no bytes.
        crc = crc32_combine(crc, chunkCrc, static_cast<z_off_t>(kChunk));
    }
    return static_cast<std::uint32_t>(crc);
}

// Counts the position itself instead of asking the stream. A failed write does not throw at once:
// the stream keeps its error state, and Close reports it, so Close must be called before the file
// is relied on.
class Out {
public:
    explicit Out(const std::filesystem::path& path) : file_(path, std::ios::binary) {}
    std::uint64_t Position() const { return position_; }
    void Put(const std::string& bytes) {
        file_.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        position_ += bytes.size();
    }
    // Leaves a hole of zeros: the file system stores nothing for it.
    void Skip(std::uint64_t size) {
        position_ += size;
        // Seeking past the end does not lengthen the file by itself; the hole comes about when the
        // next Put writes behind it, so a Skip must not be the last step.
        file_.seekp(static_cast<std::streamoff>(position_));
    }
    void Close() {
        file_.close();
        if (!file_) throw std::runtime_error("writing the large archive failed");
    }

private:
    std::ofstream file_;
    std::uint64_t position_ = 0;
};

// Lowest byte first, with higher bytes dropped: Le(0x04034B50, 4) gives 50 4B 03 04, the "PK"
// signature.
std::string Le(std::uint64_t value, int bytes) {
    std::string out;
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
    return out;
}

struct Record {
    std::string name;
    std::uint16_t method;
    std::uint32_t crc;
    std::uint64_t compressed, uncompressed, offset;
};

// With zip64 the 32-bit size fields hold all ones and the real sizes go into the extra block,
// uncompressed first. Without it both sizes must fit in 32 bits, as Le would cut them.
std::string LocalHeader(const Record& r, bool zip64) {
    const std::string extra = zip64 ? Zip64Block({r.uncompressed, r.compressed}) : "";
    return Le(0x04034B50, 4) + Le(45, 2) + Le(0, 2) + Le(r.method, 2) + Le(0x7066, 2) +
           Le(0x4065, 2) + Le(r.crc, 4) + Le(zip64 ? 0xFFFFFFFF : r.compressed, 4) +
           Le(zip64 ? 0xFFFFFFFF : r.uncompressed, 4) + Le(r.name.size(), 2) +
           Le(extra.size(), 2) + r.name + extra;
}

// Uses the Zip64 form for each entry, even the small one, whose offset lies beyond what 32 bits
// can hold.
std::string CentralHeader(const Record& r) {
    const std::string extra = Zip64Block({r.uncompressed, r.compressed, r.offset});
    return Le(0x02014B50, 4) + Le(45, 2) + Le(45, 2) + Le(0, 2) + Le(r.method, 2) +
           Le(0x7066, 2) + Le(0x4065, 2) + Le(r.crc, 4) + Le(0xFFFFFFFF, 4) +
           Le(0xFFFFFFFF, 4) + Le(r.name.size(), 2) + Le(extra.size(), 2) + Le(0, 2) + Le(0, 2) +
           Le(0, 2) + Le(0, 4) + Le(0xFFFFFFFF, 4) + r.name + extra;
}

}  // namespace

LargeArchive WriteLargeArchive(const std::filesystem::path& path) {
    LargeArchive result;
    result.zerosCrc = ZerosCrc(LargeArchive::kZerosSize);
    const std::string deflated = DeflatedZeros(LargeArchive::kZerosSize);
    const std::string text = LargeArchive::kText;
    const std::string packedText = RawDeflate(text);

    Out out(path);
    std::vector<Record> records;
    // Stored data has equal sizes on both sides. The offset is taken before the header is put, so
    // it points at the local header and not at the data.
    records.push_back({"zeros.bin", 0, result.zerosCrc, LargeArchive::kZerosSize,
                       LargeArchive::kZerosSize, out.Position()});
    out.Put(LocalHeader(records.back(), true));
    result.zerosDataStart = out.Position();
    out.Skip(LargeArchive::kZerosSize);

    records.push_back({"deflated-zeros.bin", 8, result.zerosCrc, deflated.size(),
                       LargeArchive::kZerosSize, out.Position()});
    out.Put(LocalHeader(records.back(), true));
    out.Put(deflated);

    records.push_back({"after.txt", 8, Crc32(text), packedText.size(), text.size(),
                       out.Position()});
    out.Put(LocalHeader(records.back(), false));
    out.Put(packedText);

    const std::uint64_t centralStart = out.Position();
    for (const Record& r : records) out.Put(CentralHeader(r));
    const std::uint64_t centralSize = out.Position() - centralStart;
    const std::uint64_t zip64End = out.Position();
    // The 44 is the record's length of 56 bytes less its first 12, the signature and this size
    // field.
    out.Put(Le(0x06064B50, 4) + Le(44, 8) + Le(45, 2) + Le(45, 2) + Le(0, 4) + Le(0, 4) +
            Le(records.size(), 8) + Le(records.size(), 8) + Le(centralSize, 8) +
            Le(centralStart, 8));
    out.Put(Le(0x07064B50, 4) + Le(0, 4) + Le(zip64End, 8) + Le(1, 4));
    // The fields of all ones send a reader to the locator just before this record, which holds the
    // offset of the Zip64 end record.
    out.Put(Le(0x06054B50, 4) + Le(0, 2) + Le(0, 2) + Le(0xFFFF, 2) + Le(0xFFFF, 2) +
            Le(0xFFFFFFFF, 4) + Le(0xFFFFFFFF, 4) + Le(0, 2));
    out.Close();
    return result;
}

std::uint32_t FileCrc32(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> buffer(8 << 20);
    uLong crc = 0;
    // The last, short read sets the fail state yet delivers bytes, so gcount keeps the loop going
    // for it. A 20 MiB file is read as 8, 8 and 4 MiB, then a read of nothing ends the loop.
    while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || in.gcount()) {
        crc = crc32(crc, reinterpret_cast<const Bytef*>(buffer.data()),
                    static_cast<uInt>(in.gcount()));
    }
    return static_cast<std::uint32_t>(crc);
}

}  // namespace kelvaro::test
