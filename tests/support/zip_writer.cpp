/*
 * Writes ZIP archives byte by byte, so that a test controls each header field and knows where each
 * record lies. Entries gather through Add; Build then walks them once, writing each local record
 * to the output while setting its central header aside, and appends those headers and the end
 * record last. Offsets are noted in layout_ as the output grows, so LastLayout describes the most
 * recent Build only. The Put and Get helpers change or read fields in the finished bytes at such
 * offsets.
 */
#include "tests/support/zip_writer.h"

#include <zlib.h>

#include <random>
#include <stdexcept>

namespace kelvaro::test {
namespace {

void Append16(std::string& out, std::uint16_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>(v >> 8);
}
// Low half first gives little-endian order, as ZIP requires: 0x04034B50 becomes the bytes 50 4B 03
// 04, which start with "PK".
void Append32(std::string& out, std::uint32_t v) {
    Append16(out, static_cast<std::uint16_t>(v & 0xFFFF));
    Append16(out, static_cast<std::uint16_t>(v >> 16));
}

void Append64(std::string& out, std::uint64_t v) {
    Append32(out, static_cast<std::uint32_t>(v & 0xFFFFFFFF));
    Append32(out, static_cast<std::uint32_t>(v >> 32));
}

}  // namespace

// The length field counts the values only, not the 4 bytes of id and length: three values give 24
// in a block of 28 bytes.
std::string Zip64Block(std::initializer_list<std::uint64_t> values) {
    std::string block;
    Append16(block, 0x0001);
    Append16(block, static_cast<std::uint16_t>(8 * values.size()));
    for (std::uint64_t value : values) Append64(block, value);
    return block;
}

std::string RawDeflate(std::string_view data) {
    z_stream stream{};
    // Negative window bits make zlib leave out its own header and checksum, because ZIP entries
    // hold bare deflate data.
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) !=
        Z_OK) {
        throw std::runtime_error("deflateInit2");
    }
    // deflateBound gives the worst-case size, so a single deflate call with Z_FINISH can complete
    // the stream.
    std::string out(deflateBound(&stream, static_cast<uLong>(data.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int result = deflate(&stream, Z_FINISH);
    // total_out is read before deflateEnd, and the result is checked after it, so that zlib's
    // memory is released even when this throws.
    out.resize(stream.total_out);
    deflateEnd(&stream);
    if (result != Z_STREAM_END) throw std::runtime_error("deflate");
    return out;
}

std::uint32_t Crc32(std::string_view data) {
    return static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
}

ZipWriter& ZipWriter::Add(Entry entry) {
    entries_.push_back(std::move(entry));
    return *this;
}

ZipWriter& ZipWriter::Add(std::string name, std::string data, std::uint16_t method) {
    Entry entry;
    entry.name = std::move(name);
    entry.data = std::move(data);
    entry.method = method;
    return Add(std::move(entry));
}

std::string ZipWriter::Build(bool withCentralDirectory) {
    // Starting from an empty layout lets Build run again on the same entries without piling up old
    // offsets.
    layout_ = {};
    std::string out;
    std::vector<std::string> central;
    for (const Entry& e : entries_) {
        // Ready-made compressed bytes win over the method. Without them, 8 is deflated here and
        // any other method stores data unchanged.
        const std::string packed = e.compressed    ? *e.compressed
                                   : e.method == 8 ? RawDeflate(e.data)
                                                   : e.data;
        // The checksum covers the uncompressed bytes, even when the compressed ones were supplied.
        const std::uint32_t crc = Crc32(e.data);
        const auto flag = static_cast<std::uint16_t>((e.streamed ? 0x0008 : 0) | e.extraFlags);
        const std::uint64_t offset = out.size();
        // Zip64 sizes go to the block; a streamed entry's block holds zeros.
        const std::uint32_t sizeField = e.streamed ? e.streamedSizes : e.zip64 ? 0xFFFFFFFF : 0;
        // A Zip64 block puts the uncompressed size first, the reverse of the header fields below,
        // where the packed size leads.
        const std::string localExtra =
            (e.zip64 ? e.streamed ? Zip64Block({0, 0}) : Zip64Block({e.data.size(), packed.size()})
                     : std::string()) +
            e.extra;
        layout_.local.push_back(out.size());
        Append32(out, 0x04034B50);
        Append16(out, e.zip64 ? 45 : 20);
        Append16(out, flag);
        Append16(out, e.method);
        Append16(out, e.time);
        Append16(out, e.date);
        // A streamed entry shows 0 here; its real CRC-32 stands in the descriptor, if one is
        // written, and in the central header.
        Append32(out, e.streamed ? 0 : crc);
        Append32(out,
                 e.streamed || e.zip64 ? sizeField : static_cast<std::uint32_t>(packed.size()));
        Append32(out,
                 e.streamed || e.zip64 ? sizeField : static_cast<std::uint32_t>(e.data.size()));
        Append16(out, static_cast<std::uint16_t>(e.name.size()));
        Append16(out, static_cast<std::uint16_t>(localExtra.size()));
        out += e.name;
        out += localExtra;
        layout_.data.push_back(out.size());
        out += packed;
        if (e.streamed && e.descriptor) {
            if (e.descriptorSignature) Append32(out, 0x08074B50);
            Append32(out, crc);
            // The size width changes the descriptor's length: with its signature it takes 24 bytes
            // when wide and 16 otherwise.
            if (e.zip64 || e.wideDescriptor) {
                Append64(out, packed.size());
                Append64(out, e.data.size());
            } else {
                Append32(out, static_cast<std::uint32_t>(packed.size()));
                Append32(out, static_cast<std::uint32_t>(e.data.size()));
            }
        }

        std::string c;
        Append32(c, 0x02014B50);
        Append16(c, e.versionMadeBy);
        Append16(c, 20);
        Append16(c, flag);
        Append16(c, e.method);
        Append16(c, e.time);
        Append16(c, e.date);
        // Unlike the local block, this one holds real sizes for streamed entries too, and adds the
        // local header's offset as a third value.
        const std::string centralExtra =
            (e.zip64 ? Zip64Block({e.data.size(), packed.size(), offset}) : std::string()) +
            e.extra;
        Append32(c, crc);
        // All ones in a 32-bit field sends the reader to the Zip64 block for the value.
        Append32(c, e.zip64 ? 0xFFFFFFFF : static_cast<std::uint32_t>(packed.size()));
        Append32(c, e.zip64 ? 0xFFFFFFFF : static_cast<std::uint32_t>(e.data.size()));
        Append16(c, static_cast<std::uint16_t>(e.name.size()));
        Append16(c, static_cast<std::uint16_t>(centralExtra.size()));
        Append16(c, 0);
        Append16(c, 0);
        Append16(c, 0);
        Append32(c, e.externalAttributes);
        Append32(c, e.zip64 ? 0xFFFFFFFF : static_cast<std::uint32_t>(offset));
        c += e.name;
        c += centralExtra;
        central.push_back(std::move(c));
    }
    // Stopping here leaves layout_.central empty and endRecord at 0.
    if (!withCentralDirectory) return out;

    const auto centralStart = static_cast<std::uint32_t>(out.size());
    for (const std::string& c : central) {
        layout_.central.push_back(out.size());
        out += c;
    }
    layout_.endRecord = out.size();
    const auto count = static_cast<std::uint16_t>(entries_.size());
    Append32(out, 0x06054B50);
    Append16(out, 0);
    Append16(out, 0);
    Append16(out, count);
    Append16(out, count);
    // 12 bytes of the end record are already in out at this point, so taking them off leaves the
    // size of the central directory alone.
    Append32(out, static_cast<std::uint32_t>(out.size() - 12 - centralStart));
    Append32(out, centralStart);
    Append16(out, 0);
    return out;
}

void Put16(std::string& bytes, std::size_t at, std::uint16_t value) {
    bytes[at] = static_cast<char>(value & 0xFF);
    bytes[at + 1] = static_cast<char>(value >> 8);
}

// Overwrites four bytes in place and never grows the string, so at + 3 must lie inside it.
void Put32(std::string& bytes, std::size_t at, std::uint32_t value) {
    Put16(bytes, at, static_cast<std::uint16_t>(value & 0xFFFF));
    Put16(bytes, at + 2, static_cast<std::uint16_t>(value >> 16));
}

std::uint32_t Get32(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) {
        // Goes from the highest byte down. Without the unsigned cast, a byte such as 0xFF could be
        // sign-extended and set all the bits above it.
        value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    }
    return value;
}

std::string RandomBytes(std::size_t size, std::uint32_t seed) {
    std::mt19937 generator(seed);
    std::string out(size, '\0');
    // The standard fixes mt19937's sequence, so a seed yields the same bytes on every platform.
    for (char& c : out) c = static_cast<char>(generator() & 0xFF);
    return out;
}

}  // namespace kelvaro::test
