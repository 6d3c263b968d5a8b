// The block-reading scanner must give exactly what a scan testing every
// position with its own 4-byte read gives: the same table, the same progress
// reports in the same order, the same error.
#include <gtest/gtest.h>

#include <random>

#include "tests/engine/scan/reference_scanner.h"
#include "tests/support/temp_dir.h"
#include "tests/support/zip_writer.h"

namespace kelvaro {
namespace {

// The seed decides every choice here, so the seed printed in a failure message rebuilds the same
// archive. It has one to six entries, each stored or deflated, with or without a descriptor, its
// signature and a Zip64 block.
std::string MixedArchive(std::uint32_t seed, bool withCentralDirectory) {
    std::mt19937 random(seed);
    test::ZipWriter writer;
    const int count = 1 + static_cast<int>(random() % 6);
    for (int i = 0; i < count; ++i) {
        test::Entry entry;
        entry.name = "dir/file" + std::to_string(i) + ".txt";
        // Up to 699 random bytes that hardly compress, then up to 299 letters that compress well;
        // either part may be empty.
        entry.data = test::RandomBytes(random() % 700, seed + static_cast<std::uint32_t>(i)) +
                     std::string(random() % 300, 'a');
        entry.method = random() % 2 ? 8 : 0;
        entry.streamed = random() % 3 == 0;
        entry.descriptorSignature = random() % 4 != 0;
        entry.zip64 = random() % 4 == 0;
        writer.Add(std::move(entry));
    }
    return writer.Build(withCentralDirectory);
}

// Damage as it comes: flipped bytes, cuts, overwritten signatures, planted
// signatures, garbage in front.
std::string Mutate(std::string bytes, std::uint32_t seed) {
    std::mt19937 random(seed);
    static const std::string kSignatures[] = {std::string("PK\x03\x04", 4),
                                              std::string("PK\x01\x02", 4),
                                              std::string("PK\x07\x08", 4)};
    const int steps = 1 + static_cast<int>(random() % 4);
    for (int i = 0; i < steps && !bytes.empty(); ++i) {
        // The loop condition keeps this modulo from dividing by zero: a cut at position 0 empties
        // the string and ends the loop.
        const std::size_t at = random() % bytes.size();
        switch (random() % 5) {
            case 0:
                bytes[at] = static_cast<char>(random());
                break;
            case 1:
                bytes.resize(at);
                break;
            case 2:
                // Near the end fewer than four bytes are replaced but four go in, so the string
                // grows: 10 bytes with at 8 become 12.
                bytes.replace(at, 4, kSignatures[random() % 3]);
                break;
            case 3:
                bytes.replace(at, std::min<std::size_t>(4, bytes.size() - at), "XXXX");
                break;
            default:
                // Garbage in front shifts every record, so offsets stored in the archive no longer
                // match the real positions.
                bytes.insert(0, test::RandomBytes(random() % 200, seed));
                break;
        }
    }
    return bytes;
}

// Random bytes sown with signatures, so that matches, jumps and cut records abound.
std::string SownNoise(std::uint32_t seed) {
    std::mt19937 random(seed);
    std::string bytes = test::RandomBytes(200 + random() % 4000, seed);
    const int planted = static_cast<int>(random() % 40);
    for (int i = 0; i < planted; ++i) {
        const char kind = "\x03\x01\x07"[random() % 3];
        // The fourth byte is the third plus one, which gives 3 and 4, 1 and 2, or 7 and 8.
        const std::string signature{'P', 'K', kind, static_cast<char>(kind + 1)};
        bytes.replace(random() % bytes.size(), 4, signature);
    }
    // Small sizes and name lengths keep jumps inside the file now and then.
    for (std::size_t at = 0; at + 30 < bytes.size(); ++at) {
        // Two letters are enough, so planted records of all three kinds are patched, as is a
        // chance PK. The bound of 30 bytes keeps the writes at 6, 18 and 26 inside the string.
        if (bytes.compare(at, 2, "PK") != 0) continue;
        test::Put32(bytes, at + 18, random() % 3 ? static_cast<std::uint32_t>(random() % 300) : 0);
        test::Put16(bytes, at + 26, static_cast<std::uint16_t>(random() % 10 ? random() % 40 : 600));
        if (random() % 3 == 0) test::Put16(bytes, at + 6, 0x0008);
    }
    // Up to 19 bytes go from the end, to cut a last record; the string holds at least 200, so the
    // length cannot go below zero.
    return bytes.substr(0, bytes.size() - random() % 20);
}

// A fatal assertion leaves only this helper, so the caller goes on with its next seed.
void ExpectSameOutcome(const std::filesystem::path& path, const std::string& what) {
    for (RepairMode mode : {RepairMode::Quick, RepairMode::Advance}) {
        const test::ScanOutcome expected = test::ReferenceScan(path, mode);
        // The smallest windows put edges inside signatures and headers, while the largest takes
        // these test archives in few reads.
        for (auto [jump, largest] : {std::pair<std::size_t, std::size_t>{1, 5},
                                     {7, 64},
                                     {64 * 1024, 4 * 1024 * 1024}}) {
            const test::ScanOutcome actual = test::RealScan(path, mode, jump, largest);
            // The sizes are compared first because a mismatch there prints both counts, while the
            // full comparison only says that something differs.
            ASSERT_EQ(actual.entries.size(), expected.entries.size())
                << what << " mode " << static_cast<int>(mode) << " blocks " << jump;
            ASSERT_TRUE(actual == expected)
                << what << " mode " << static_cast<int>(mode) << " blocks " << jump;
        }
    }
}

TEST(ScanEquivalence, CraftedArchives) {
    test::TempDir dir;
    for (std::uint32_t seed = 0; seed < 40; ++seed) {
        const std::string bytes = MixedArchive(seed, seed % 3 != 0);
        ExpectSameOutcome(dir.Write("crafted.zip", bytes), "crafted seed " + std::to_string(seed));
    }
}

TEST(ScanEquivalence, MutatedArchives) {
    test::TempDir dir;
    for (std::uint32_t seed = 0; seed < 300; ++seed) {
        // The multiplier gives the damage other random numbers than the archive was built from;
        // only seed 0 uses the same for both.
        const std::string bytes = Mutate(MixedArchive(seed, seed % 2 == 0), seed * 7919);
        ExpectSameOutcome(dir.Write("mutated.zip", bytes), "mutated seed " + std::to_string(seed));
    }
}

TEST(ScanEquivalence, RandomBytesSownWithSignatures) {
    test::TempDir dir;
    for (std::uint32_t seed = 0; seed < 300; ++seed) {
        ExpectSameOutcome(dir.Write("noise.bin", SownNoise(seed)),
                          "noise seed " + std::to_string(seed));
    }
}

}  // namespace
}  // namespace kelvaro
