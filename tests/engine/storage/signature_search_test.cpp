/*
 * A signature is placed at each possible offset of a small file and searched for through windows
 * of several sizes, so that it straddles their edges in many ways. The same bytes, cut inside the
 * signature, then go to the plain search over memory.
 */
#include <gtest/gtest.h>

#include "engine/scan/scan_reader.h"
#include "engine/storage/signature_search.h"
#include "tests/support/temp_dir.h"

namespace kelvaro {
namespace {

TEST(SignatureSearch, FindsTheSignatureAtEveryOffsetAcrossWindowEdges) {
    test::TempDir dir;
    constexpr std::size_t kSize = 48;
    for (std::size_t at = 0; at + 4 <= kSize; ++at) {
        // A decoy that stops one byte short of the signature comes first.
        std::string bytes(kSize, 'P');
        bytes.replace(at, 4, "PK\x03\x04");
        // From offset 3 on the decoy fits in front without overlapping the signature.
        if (at >= 3) bytes.replace(0, 3, "PK\x03");
        const auto path = dir.Write("s.bin", bytes);
        const CBigFile file = CBigFile::OpenForReading(path);
        for (auto [jump, largest] : {std::pair<std::size_t, std::size_t>{1, 1}, {3, 5}, {7, 16},
                                     {64, 64}}) {
            ScanReader reader(file, path.string(), {jump, largest});
            EXPECT_EQ(reader.Find(0, kSize, zip::kLocalHeaderSignature), at) << at << " " << largest;
            // A search that finds nothing returns its end position.
            EXPECT_EQ(reader.Find(at + 1, kSize, zip::kLocalHeaderSignature), kSize);
            EXPECT_EQ(reader.Find(0, at + 1, zip::kLocalHeaderSignature), at)
                << "a limit bounds where a signature may start, not where it ends";
        }
        // The span ends after the third byte of the signature.
        const auto span = std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), at + 3);
        EXPECT_EQ(zip::FindSignature(span, zip::kLocalHeaderSignature), zip::kNotFound)
            << "a signature cut by the end of the bytes is no match";
    }
}

}  // namespace
}  // namespace kelvaro
