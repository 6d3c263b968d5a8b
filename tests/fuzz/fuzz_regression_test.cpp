// Inputs that fuzzing the engine turned up, rebuilt here so that each stays fixed.
#include <gtest/gtest.h>

#include "tests/fuzz/fuzz_targets.h"
#include "tests/support/zip_writer.h"

namespace kelvaro {
namespace {

// Every target that opens archives, on the same bytes.
void Fuzz(const std::string& bytes) {
    const std::span<const std::uint8_t> input{reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                              bytes.size()};
    test::FuzzArchive(input);
    test::FuzzSalvage(input);
    test::FuzzRunAhead(input);
    test::FuzzReport(input);
}

TEST(FuzzRegression, SmallArchivesSurviveEveryByteFlipped) {
    test::Entry streamed;
    streamed.name = "s";
    streamed.data = "streamed";
    streamed.streamed = true;
    test::ZipWriter writer;
    writer.Add("a", "aaaa").Add(streamed).Add("c", "c", 0);
    const std::string archive = writer.Build();
    for (std::size_t at = 0; at < archive.size(); ++at) {
        std::string damaged = archive;
        damaged[at] = static_cast<char>(damaged[at] ^ 0xFF);
        Fuzz(damaged);
    }
}

// Entries of every method with no compressed bytes at all: an LZMA entry of
// none once copied its header from a null pointer, and salvage once reported
// a deflated one as salvaged.
TEST(FuzzRegression, EntriesWithoutCompressedBytes) {
    test::ZipWriter writer;
    for (const int method : {0, 8, 9, 12, 14, 93, 95}) {
        test::Entry entry;
        entry.name = "m" + std::to_string(method);
        entry.data = "lost";
        entry.method = static_cast<std::uint16_t>(method);
        entry.compressed = "";
        writer.Add(entry);
    }
    Fuzz(writer.Build());
}

}  // namespace
}  // namespace kelvaro
