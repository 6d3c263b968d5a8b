/*
 * Builds small archives in memory, changes chosen header fields or data bytes, extracts them and
 * compares the reported outcome with what then lies on disk. Changes go to fixed offsets of the
 * first local header, in archives built with Build(false), so that header is what the extraction
 * has to go by. Each test extracts through the fixture's archive_ into out_, and both carry over
 * from one Extract to the next within a test: decoder settings stay in force, and files already
 * written influence where later ones go. Some tests rely on that, others clear out_ first.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zlib.h>

#include <map>

#include "engine/extraction/zip_archive.h"
#include "tests/engine/archive_test_support.h"
#include "tests/support/temp_dir.h"
#include "tests/support/zip_writer.h"

namespace kelvaro {
namespace {

namespace fs = std::filesystem;
using Kind = ExtractionOutcome::Kind;

using ExtractionOutcomes = test::ExtractionFixture;

// The rows run 0, 7919, 5831 and so on, and repeat after 10,007. A row takes at least 6 bytes, so
// 20,000 of them exceed the 100,000 that a test below cuts off. The product fits an int for counts
// up to about 271,000.
std::string Lines(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += "row " + std::to_string(i * 7919 % 10007) + "\n";
    return text;
}

// Raw deflate data of `good` flushed to a byte boundary, then a block of the
// reserved type: zlib must stop there. Most damage goes unnoticed by zlib, so
// a test that needs a decoder failure makes one that cannot be missed.
std::string DeflateBrokenAfter(const std::string& good) {
    // Zeroed fields make zlib use its own allocator. The negative window size in the next call
    // asks for raw deflate data without a zlib header, the form a zip entry holds.
    z_stream stream{};
    deflateInit2(&stream, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // The extra 64 bytes leave room for the flush, so that a single deflate call can finish its
    // work.
    std::string out(compressBound(static_cast<uLong>(good.size())) + 64, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(good.data()));
    stream.avail_in = static_cast<uInt>(good.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    // A full flush ends on a byte boundary but writes no final block, so a decoder goes on to read
    // the next block header, which is the byte appended below.
    deflate(&stream, Z_FULL_FLUSH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    // 0x07 has its three lowest bits set: the first marks a final block, the other two give type
    // 3, the reserved one. The 1000 bytes behind it make sure that the decoder stops at bad data
    // and not for want of input.
    return out + "\x07" + test::RandomBytes(1000, 3);
}

// A deflated entry whose compressed bytes are given as they are.
std::string ArchiveOfRawDeflate(const std::string& raw, const std::string& data) {
    // Adding the bytes as stored keeps them as they are and gives the right compressed size. Then
    // the method at offset 8 becomes deflated, and the CRC-32 at 14 and the size at 22 are set to
    // those of the data the stream claims to hold.
    std::string bytes = test::ZipWriter().Add("f.txt", raw, 0).Build(false);
    test::Put16(bytes, 8, 8);
    test::Put32(bytes, 14, test::Crc32(data));
    test::Put32(bytes, 22, static_cast<std::uint32_t>(data.size()));
    return bytes;
}

TEST_F(ExtractionOutcomes, EachKindOfDamageHasItsOutcome) {
    const std::string data = Lines(20000);
    const std::string whole = test::ZipWriter().Add("f.txt", data).Build(false);
    std::string wrongCrc = whole;
    test::Put32(wrongCrc, 14, test::Crc32(data) ^ 1);
    const std::string good = data.substr(0, 100000);
    const std::string broken = DeflateBrokenAfter(good);
    const std::string garbage = ArchiveOfRawDeflate(broken, data);
    std::string encrypted = whole;
    // Offset 6 holds the flags, whose bit 0 marks an encrypted entry. The data itself is not
    // encrypted, so the flag alone has to stop the extraction.
    test::Put16(encrypted, 6, 0x0001);
    std::string unknownMethod = whole;
    test::Put16(unknownMethod, 8, 98);
    std::string shortStored = test::ZipWriter().Add("f.txt", "stored!", 0).Build(false);
    // The entry holds 7 bytes and claims 5000, and the archive ends right behind them, so the
    // missing bytes cannot be taken from anything that follows.
    test::Put32(shortStored, 22, 5000);

    const struct {
        const char* damage;
        std::string bytes;
        Kind kind;
        bool fileWritten;
    } cases[] = {
        {"none", whole, Kind::Verified, true},
        {"CRC-32 in the header changed", wrongCrc, Kind::CrcMismatch, true},
        {"archive cut in the data", whole.substr(0, whole.size() / 2), Kind::CutShort, true},
        {"stored data shorter than its size", shortStored, Kind::CutShort, true},
        {"garbage in the deflate stream", garbage, Kind::DamagedData, true},
        {"encrypted", encrypted, Kind::Encrypted, false},
        {"method 98", unknownMethod, Kind::UnsupportedMethod, false},
    };
    // The fast decoder of deflated data must leave the same files and outcomes
    // as zlib alone, damaged or not.
    std::map<std::string, std::string> writtenByZlib;
    // zlib has to come first: its pass fills writtenByZlib, and the fast pass compares with it. In
    // the other order the lookup would add empty strings and compare with those.
    for (const bool fast : {false, true}) {
        archive_.SetFastInflate(fast);
        for (const auto& c : cases) {
            // A file left by the previous case would make the existence check meaningless, and the
            // new one would be written beside it under a numbered name.
            fs::remove_all(out_);
            const ExtractionOutcome& outcome = Extract(c.bytes);
            EXPECT_EQ(outcome.kind, c.kind) << c.damage << ": " << DescribeOutcome(outcome);
            EXPECT_EQ(fs::exists(out_ / "f.txt"), c.fileWritten) << c.damage;
            if (!c.fileWritten) continue;
            const std::string written = test::ReadFile(out_ / "f.txt");
            EXPECT_EQ(outcome.bytesWritten, written.size()) << c.damage;
            // The computed CRC-32 covers the bytes actually written, also when the entry is cut or
            // damaged, and is independent of the one in the header.
            EXPECT_EQ(outcome.computedCrc32, test::Crc32(written)) << c.damage;
            EXPECT_EQ(outcome.outputPath, out_ / "f.txt") << c.damage;
            if (fast) {
                EXPECT_TRUE(written == writtenByZlib[c.damage]) << c.damage;
            } else {
                writtenByZlib[c.damage] = written;
            }
        }
    }

    // The last case above wrote no file into a cleared folder, so f.txt is free again. The fast
    // decoder is still switched on here.
    const ExtractionOutcome& damaged = Extract(garbage);
    EXPECT_EQ(test::ReadFile(out_ / "f.txt"), good) << "everything before the damage";
    // Taking off the marker byte and the 1000 random ones gives the length of the sound part. The
    // damage may be placed at the marker byte or just after it.
    const std::size_t flushed = broken.size() - 1001;
    EXPECT_GE(damaged.damageOffset, flushed);
    EXPECT_LE(damaged.damageOffset, flushed + 1);
    EXPECT_NE(DescribeOutcome(damaged).find("damaged data at compressed byte"), std::string::npos);
}

// zlib's state fits in 16 KiB, its 32 KiB window does not: what came before
// the refusal is kept, and the outcome names the limit, not damage.
TEST_F(ExtractionOutcomes, AStreamNeedingMoreMemoryThanAnEntryMayUseStopsAtTheLimit) {
    // The limit is meant to meet zlib's own allocations, so the fast decoder is kept out.
    archive_.SetFastInflate(false);
    archive_.SetDecoderLimits({16 << 10});
    const std::string data = Lines(20000);
    const ExtractionOutcome& outcome = Extract(test::ZipWriter().Add("f.txt", data).Build());
    EXPECT_EQ(outcome.kind, Kind::MemoryLimit) << DescribeOutcome(outcome);
    const std::string written = test::ReadFile(out_ / "f.txt");
    EXPECT_EQ(outcome.bytesWritten, written.size());
    // zlib asks for its window only after decoding has begun, so some output may exist by then.
    // How much is left open; it only has to be an unchanged beginning of the data.
    EXPECT_TRUE(data.starts_with(written));
}

TEST_F(ExtractionOutcomes, PassedOverAndFailedEntriesSayWhy) {
    EXPECT_EQ(Extract(test::ZipWriter().Add("", "x").Build()).kind, Kind::SkippedByRule);
    EXPECT_EQ(Extract(test::ZipWriter().Add("../x", "x").Build()).kind, Kind::SkippedByRule);
    const std::string bytes = test::ZipWriter().Add("a", "1", 0).Add("a/b", "2", 0).Build();
    // Entry 0 must be extracted first: it puts a file named a where entry 1 needs a folder.
    Extract(bytes, 0);
    const ExtractionOutcome& blocked = Extract(bytes, 1);
    EXPECT_EQ(blocked.kind, Kind::NotCreated);
    EXPECT_FALSE(blocked.detail.empty());
    // An empty path tells the caller that there is no file to show or remove.
    EXPECT_TRUE(blocked.outputPath.empty());
}

TEST_F(ExtractionOutcomes, AStreamedEntryWithoutItsDescriptorCannotBeChecked) {
    test::Entry entry;
    entry.name = "s.txt";
    entry.data = Lines(100);
    entry.streamed = true;
    std::string bytes = test::ZipWriter().Add(entry).Build(false);
    bytes.resize(bytes.size() - 16);  // its descriptor is lost
    // A streamed entry leaves its CRC-32 to the descriptor. The data decodes to its end, but
    // without that value it can be neither confirmed nor refuted.
    EXPECT_EQ(Extract(bytes).kind, Kind::Unchecked);
    EXPECT_EQ(test::ReadFile(out_ / "s.txt"), entry.data);
}

TEST_F(ExtractionOutcomes, EmptyFilesAndFoldersAreMadeWithTheirTime) {
    test::ZipWriter writer;
    // The two empty files differ in method, stored and deflated, and the name ending in a slash
    // stands for a folder.
    writer.Add("pkg/__init__.py", "", 0).Add("pkg/empty/", "", 0).Add("lock", "", 8);
    const std::string bytes = writer.Build();
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(Extract(bytes, i).kind, Kind::Verified) << i;
    EXPECT_TRUE(fs::is_regular_file(out_ / "pkg/__init__.py"));
    EXPECT_EQ(fs::file_size(out_ / "pkg/__init__.py"), 0u);
    EXPECT_TRUE(fs::is_directory(out_ / "pkg/empty"));
    EXPECT_TRUE(fs::is_regular_file(out_ / "lock"));
    // Writing to a file moves its modification time, so the entry's time lasts only if it is set
    // after the content.
    struct stat status {};
    ASSERT_EQ(stat((out_ / "lock").c_str(), &status), 0);
    EXPECT_EQ(status.st_mtime, 1330956192);  // 5 Mar 2012 14:03:12 UTC
}

TEST_F(ExtractionOutcomes, PlantedLinksAreNeverWrittenThrough) {
    test::TempDir outside;
    fs::create_directories(out_);
    fs::create_directory_symlink(outside.Path(), out_ / "sub");
    dir_.Write("victim.txt", "keep me");
    fs::create_symlink(dir_ / "victim.txt", out_ / "file.txt");
    // The target of this link does not exist, so a check that follows links would find the name
    // free, and opening it for writing would create the file outside.
    fs::create_symlink(outside / "made", out_ / "dangling");

    test::ZipWriter writer;
    writer.Add("sub/evil.txt", "x", 0)
        .Add("file.txt", "overwritten", 0)
        .Add("dangling", "created", 0)
        .Add("sub/deeper/", "", 0)
        .Add("dangling/", "", 0);
    const std::string bytes = writer.Build();
    // A link in a file's place is left as it is, the file written beside it.
    const std::pair<std::size_t, const char*> besideLinks[] = {{1, "file (2).txt"},
                                                               {2, "dangling (2)"}};
    for (const auto& [index, name] : besideLinks) {
        const ExtractionOutcome& outcome = Extract(bytes, index);
        EXPECT_EQ(outcome.kind, Kind::Verified) << index << ": " << DescribeOutcome(outcome);
        EXPECT_EQ(outcome.outputPath, out_ / name);
    }
    // Entries 0 and 3 have a link as their parent folder, and entry 4 wants a folder where a link
    // stands. None of them has a place beside the link, so they fail.
    for (const std::size_t i : {0u, 3u, 4u}) {
        const ExtractionOutcome& outcome = Extract(bytes, i);
        EXPECT_EQ(outcome.kind, Kind::NotCreated) << i << ": " << DescribeOutcome(outcome);
    }
    // This covers evil.txt, the deeper folder and the dangling link's target at once.
    EXPECT_TRUE(fs::is_empty(outside.Path()));
    EXPECT_EQ(test::ReadFile(dir_ / "victim.txt"), "keep me");
    EXPECT_TRUE(fs::is_symlink(out_ / "file.txt"));
    EXPECT_TRUE(fs::is_symlink(out_ / "dangling"));
}

TEST_F(ExtractionOutcomes, AFileAlreadyThereAndItsHardLinksAreLeftAlone) {
    fs::create_directories(out_);
    dir_.Write("other.txt", "elsewhere");
    // Both names now share one file, so truncating or overwriting h.txt in place would change
    // other.txt as well. The new content therefore has to go into a file of its own.
    fs::create_hard_link(dir_ / "other.txt", out_ / "h.txt");
    EXPECT_EQ(Extract(test::ZipWriter().Add("h.txt", "new", 0).Build()).kind, Kind::Verified);
    EXPECT_EQ(test::ReadFile(out_ / "h (2).txt"), "new");
    EXPECT_EQ(test::ReadFile(out_ / "h.txt"), "elsewhere");
    EXPECT_EQ(test::ReadFile(dir_ / "other.txt"), "elsewhere");
}

}  // namespace
}  // namespace kelvaro
