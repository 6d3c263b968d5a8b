/*
 * Builds a valid archive in memory with ZipWriter, then patches or cuts the finished bytes at the
 * offsets from LastLayout, which is therefore read after Build.
 */
#include "tests/saving/support/damaged_archive.h"

#include "tests/support/zip_writer.h"

namespace kelvaro::test {

std::string ArchiveWithCrcMismatch() {
    ZipWriter writer;
    writer.Add("good.txt", "good", 0).Add("crc.txt", "bytes kept, CRC-32 changed", 0);
    writer.Add("../outside.txt", "never written", 0);
    std::string bytes = writer.Build();
    const Layout& layout = writer.LastLayout();
    // One flipped bit is enough to make the checksum differ.
    const std::uint32_t wrong = Crc32("bytes kept, CRC-32 changed") ^ 0x00010000;
    // The CRC-32 field lies 14 bytes into a local header and 16 into a central one.
    Put32(bytes, layout.local[1] + 14, wrong);
    Put32(bytes, layout.central[1] + 16, wrong);
    return bytes;
}

std::string ArchiveCutInsideItsLastEntry() {
    ZipWriter writer;
    writer.Add("first.txt", "first", 0).Add("cut.bin", RandomBytes(5000, 4), 0);
    std::string bytes = writer.Build(false);
    bytes.resize(writer.LastLayout().data[1] + 1000);
    return bytes;
}

}  // namespace kelvaro::test
