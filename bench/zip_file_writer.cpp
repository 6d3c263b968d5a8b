/*
 * Compresses entries and writes them as a ZIP archive in one forward pass, never seeking back. Add
 * writes a local header and its data at once and remembers what the central directory will need;
 * Finish then writes that directory and the end records, so it belongs once, after the last Add.
 * The running byte count, which Put alone advances, supplies every offset. A packed entry is left
 * unchanged by Add and can go into many archives.
 */
#include "bench/zip_file_writer.h"

#include <zlib.h>
#include <zstd.h>

#include <stdexcept>

namespace kelvaro::bench {
namespace {

// Every entry carries the same time: 2024-03-15 12:30:00 in MS-DOS form.
constexpr std::uint16_t kDosTime = (12 << 11) | (30 << 5);
// Years count from 1980 above bit 9, the month sits above bit 5 and the day below: 44, 3 and 15
// give 0x586F.
constexpr std::uint16_t kDosDate = ((2024 - 1980) << 9) | (3 << 5) | 15;
constexpr std::uint16_t kVersionNeeded = 20;
constexpr std::uint16_t kVersionNeededZip64 = 45;
// Made by MS-DOS, so that unzip applies the umask instead of Unix modes.
constexpr std::uint16_t kVersionMadeBy = 20;
constexpr std::uint32_t kArchiveAttribute = 0x20;

// Little-endian record assembly.
class Record {
  public:
    // The value is cut to the field's width without a check, so callers must pass one that fits.
    Record& U16(std::uint64_t v) { return Bytes(v, 2); }
    Record& U32(std::uint64_t v) { return Bytes(v, 4); }
    Record& U64(std::uint64_t v) { return Bytes(v, 8); }
    Record& Text(const std::string& s) {
        bytes_.insert(bytes_.end(), s.begin(), s.end());
        return *this;
    }
    // Refers to the record's own bytes: valid only while the record lives and nothing more is
    // added.
    std::span<const std::uint8_t> View() const { return bytes_; }

  private:
    Record& Bytes(std::uint64_t v, int count) {
        // Lowest byte first: 0x04034B50 comes out as 50 4B 03 04, which starts with the letters
        // PK.
        for (int i = 0; i < count; ++i) bytes_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
        return *this;
    }
    std::vector<std::uint8_t> bytes_;
};

constexpr std::uint16_t kMethodZstd = 93;

std::vector<std::uint8_t> RawDeflate(std::span<const std::uint8_t> content) {
    z_stream stream{};
    // Negative window bits ask zlib for bare deflate data. A ZIP entry holds no zlib header or
    // trailer.
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8,
                     Z_DEFAULT_STRATEGY) != Z_OK) {
        throw std::runtime_error("deflateInit2 failed");
    }
    // With room for the worst case, a single deflate call with Z_FINISH can take the whole input.
    std::vector<std::uint8_t> data(deflateBound(&stream, static_cast<uLong>(content.size())));
    stream.next_in = const_cast<Bytef*>(content.data());
    stream.avail_in = static_cast<uInt>(content.size());
    stream.next_out = data.data();
    stream.avail_out = static_cast<uInt>(data.size());
    const int result = deflate(&stream, Z_FINISH);
    data.resize(stream.total_out);
    // Called before the result is checked, so that the stream's memory is released when the throw
    // below happens too.
    deflateEnd(&stream);
    if (result != Z_STREAM_END) throw std::runtime_error("deflate did not finish");
    return data;
}

std::vector<std::uint8_t> ZstdFrame(std::span<const std::uint8_t> content) {
    std::vector<std::uint8_t> data(ZSTD_compressBound(content.size()));
    const std::size_t size = ZSTD_compress(data.data(), data.size(), content.data(),
                                           content.size(), ZSTD_CLEVEL_DEFAULT);
    if (ZSTD_isError(size)) throw std::runtime_error("zstd compression failed");
    data.resize(size);
    return data;
}

}  // namespace

PackedEntry Pack(std::span<const std::uint8_t> content, std::uint16_t method) {
    PackedEntry entry;
    entry.uncompressedSize = static_cast<std::uint32_t>(content.size());
    // ZIP keeps the checksum of the uncompressed content, so it stays right if the data is stored
    // below.
    entry.crc32 =
        static_cast<std::uint32_t>(crc32(0, content.data(), static_cast<uInt>(content.size())));
    entry.data = method == kMethodZstd ? ZstdFrame(content) : RawDeflate(content);
    entry.method = method;
    // Equal size counts as no gain. Empty content ends up here as well, since even an empty
    // deflate stream takes bytes, and becomes a stored entry of length 0.
    if (entry.data.size() >= content.size()) {
        entry.data.assign(content.begin(), content.end());
        entry.method = 0;
    }
    return entry;
}

void ZipFileWriter::Put(std::span<const std::uint8_t> bytes) {
    if (std::fwrite(bytes.data(), 1, bytes.size(), out_) != bytes.size()) {
        throw std::runtime_error("writing a benchmark input failed");
    }
    // Counted here instead of asking the file for its position, which would include bytes that
    // precede the archive.
    written_ += bytes.size();
}

void ZipFileWriter::Add(const std::string& name, const PackedEntry& entry) {
    const auto compressedSize = static_cast<std::uint32_t>(entry.data.size());
    // Must come before the header is written: at this moment the running count is still the offset
    // where the local header starts.
    central_.push_back({name, entry.method, entry.crc32, compressedSize, entry.uncompressedSize,
                        static_cast<std::uint32_t>(written_)});
    Record header;
    // The zero after the version is the flags field. Checksum and sizes are known already and
    // stand in the header, so no data descriptor follows the data.
    header.U32(0x04034B50).U16(kVersionNeeded).U16(0).U16(entry.method).U16(kDosTime);
    header.U16(kDosDate).U32(entry.crc32).U32(compressedSize).U32(entry.uncompressedSize);
    header.U16(name.size()).U16(0).Text(name);
    Put(header.View());
    Put(entry.data);
}

void ZipFileWriter::Finish() {
    // Saved before the directory is written, since its size is the growth of the running count
    // from here.
    const std::uint64_t centralStart = written_;
    localChainEnd_ = written_;
    WriteCentralDirectory();
    WriteEndRecords(centralStart, written_ - centralStart);
}

void ZipFileWriter::WriteCentralDirectory() {
    for (const CentralRecord& r : central_) {
        Record header;
        header.U32(0x02014B50).U16(kVersionMadeBy).U16(kVersionNeeded).U16(0).U16(r.method);
        header.U16(kDosTime).U16(kDosDate).U32(r.crc32).U32(r.compressedSize);
        header.U32(r.uncompressedSize).U16(r.name.size()).U16(0).U16(0).U16(0).U16(0);
        header.U32(kArchiveAttribute).U32(r.localHeaderOffset).Text(r.name);
        Put(header.View());
    }
}

void ZipFileWriter::WriteEndRecords(std::uint64_t centralStart, std::uint64_t centralSize) {
    const std::uint64_t count = central_.size();
    // The count field has 16 bits: 65536 entries bring in the Zip64 records, and the short count
    // then reads 0xFFFF.
    const bool zip64 = count > 0xFFFF;
    if (zip64) {
        // The locator below has to point back to this record, so its start is kept before Put
        // moves the count.
        const std::uint64_t zip64EndStart = written_;
        Record end64;
        // 44 is the length of what follows the size field: two 2-byte versions, two 4-byte disk
        // numbers and four 8-byte values.
        end64.U32(0x06064B50).U64(44).U16(kVersionMadeBy).U16(kVersionNeededZip64);
        end64.U32(0).U32(0).U64(count).U64(count).U64(centralSize).U64(centralStart);
        Put(end64.View());
        Record locator;
        locator.U32(0x07064B50).U32(0).U64(zip64EndStart).U32(1);
        Put(locator.View());
    }
    const std::uint64_t shortCount = zip64 ? 0xFFFF : count;
    Record end;
    end.U32(0x06054B50).U16(0).U16(0).U16(shortCount).U16(shortCount);
    // Only the counts give way to a marker. Size and offset are written as they are, so both must
    // fit in 32 bits even with Zip64.
    end.U32(centralSize).U32(centralStart).U16(0);
    Put(end.View());
}

}  // namespace kelvaro::bench
