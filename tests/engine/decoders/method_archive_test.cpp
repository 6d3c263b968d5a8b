// Whole archives of every compression method beyond deflate, recovered in
// both repair modes: intact, without their central directory, and cut short.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/extraction/zip_archive.h"
#include "engine/records/zip_format.h"
#include "tests/engine/decoders/decoder_test_support.h"
#include "tests/support/seven_zip.h"
#include "tests/support/temp_dir.h"
#include "tests/support/zip_writer.h"

namespace kelvaro::test {
namespace {

using Kind = ExtractionOutcome::Kind;
using Files = std::vector<std::pair<std::string, std::string>>;

// Four entries of 1 MiB, text with stretches of random bytes: long enough
// that a cut inside one leaves whole blocks of every method before it.
const Files& Content() {
    static const Files files = [] {
        Files result;
        for (std::uint32_t i = 1; i <= 4; ++i) {
            std::string text;
            // The text grows past 1 MiB and is then cut to exactly 1,048,576 bytes, a size that
            // the check point test counts on.
            while (text.size() < (1 << 20)) {
                text += "entry " + std::to_string(i) + " line " +
                        std::to_string(text.size() * 2654435761u % 99991) + "\n";
                // Seeds for entry 1 lie in 1000 to 1996 and for entry 2 in 2000 to 2996, so no two
                // entries share a stretch of random bytes.
                if (text.size() % 37 == 0)
                    text +=
                        RandomBytes(300, i * 1000 + static_cast<std::uint32_t>(text.size() % 997));
            }
            result.emplace_back("part" + std::to_string(i) + ".txt", text.substr(0, 1 << 20));
        }
        return result;
    }();
    return files;
}

// The archive is built by a function, not held as a string, so that listing the cases costs
// nothing and the work is done when a test first asks for it.
struct MethodCase {
    const char* name;
    std::function<std::string()> build;
};

void PrintTo(const MethodCase& value, std::ostream* out) {
    *out << value.name;
}

// The test ZIP writer's archive of Zstandard entries (7-Zip writes none).
std::string ZstdArchive() {
    ZipWriter writer;
    for (const auto& [name, content] : Content()) {
        Entry entry;
        entry.name = name;
        entry.data = content;
        // The writer is handed the finished frame along with the plain content, and the method
        // number has to match that frame.
        entry.method = zip::kMethodZstd;
        entry.compressed = ZstdFrame(content);
        writer.Add(entry);
    }
    return writer.Build();
}

const std::string& Archive(const MethodCase& method) {
    // Keyed by name, so both repair modes and all the tests of a method share one archive; two
    // cases of the same name would get the same bytes. The returned reference stays valid as the
    // map grows.
    static std::map<std::string, std::string> cache;
    auto found = cache.find(method.name);
    if (found == cache.end()) found = cache.emplace(method.name, method.build()).first;
    return found->second;
}

// Where each entry's data lies, from the local headers one after another.
struct DataSpan {
    std::size_t start = 0, end = 0;
};
// Relies on headers that hold the compressed size and on entries that follow each other without a
// gap. The walk ends at the first place without a local header signature, which in an intact
// archive is the central directory.
std::vector<DataSpan> LocalData(const std::string& archive) {
    std::vector<DataSpan> spans;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(archive.data());
    std::size_t at = 0;
    // The size is checked first, so the signature and the fields are read only where a whole
    // header fits.
    while (at + zip::kLocalHeaderSize <= archive.size() &&
           zip::Matches(bytes + at, zip::kLocalHeaderSignature)) {
        // The name and the extra field lie between the fixed header and the data: with the 9 bytes
        // of part1.txt and no extra field, data starts 39 bytes after the header does.
        const std::size_t start = at + zip::kLocalHeaderSize +
                                  zip::Read16(bytes + at + zip::local::kNameLength) +
                                  zip::Read16(bytes + at + zip::local::kExtraLength);
        spans.push_back({start, start + zip::Read32(bytes + at + zip::local::kCompressedSize)});
        at = spans.back().end;
    }
    return spans;
}

struct Extracted {
    ExtractionOutcome outcome;
    std::string content;
};

class MethodArchiveTest : public testing::TestWithParam<std::tuple<MethodCase, RepairMode>> {
protected:
    std::vector<Extracted> Recover(const std::string& bytes) {
        // The repair mode and the descriptor flag are set outside the archive object and outlast
        // it, so both are put in place before each opening.
        SetRepairMode(std::get<1>(GetParam()));
        ClearDescriptorSeen();
        const std::filesystem::path out = dir_ / "out";
        // One test recovers twice into the same directory; without this, files of the first pass
        // could stand in for those of the second.
        std::filesystem::remove_all(out);
        CZipArchive archive;
        archive.OpenArchive(dir_.Write("in.zip", bytes), 0, 1, 0);
        std::vector<Extracted> entries;
        for (std::size_t i = 0; i < archive.EntryCount(); ++i) {
            archive.ExtractEntry(i, out, 65535);
            // The outcome is copied and the file read before the next extraction, which brings an
            // outcome of its own.
            const ExtractionOutcome& outcome = archive.LastOutcome();
            entries.push_back({outcome, ReadFile(outcome.outputPath)});
        }
        archive.CloseArchive(true);
        return entries;
    }

    static void ExpectWhole(const Extracted& entry, const std::string& content) {
        // Both checks are needed: the outcome is the engine's own verdict, the comparison an
        // independent one.
        EXPECT_EQ(entry.outcome.kind, Kind::Verified) << DescribeOutcome(entry.outcome);
        EXPECT_TRUE(entry.content == content) << entry.outcome.outputPath;
    }

    const std::string& Bytes() const { return Archive(std::get<0>(GetParam())); }

    TempDir dir_;
};

TEST_P(MethodArchiveTest, IntactAndWithoutCentralDirectoryEveryEntryIsExact) {
    const std::vector<DataSpan> spans = LocalData(Bytes());
    ASSERT_EQ(spans.size(), Content().size());
    // Cutting at the end of the last entry's data removes the whole central directory and nothing
    // else, so the entries have to be found from their local headers.
    for (const std::string& bytes : {Bytes(), Bytes().substr(0, spans.back().end)}) {
        const std::vector<Extracted> entries = Recover(bytes);
        ASSERT_EQ(entries.size(), Content().size());
        for (std::size_t i = 0; i < entries.size(); ++i)
            ExpectWhole(entries[i], Content()[i].second);
    }
}

TEST_P(MethodArchiveTest, CutAtSixtyPercentKeepsWhatPrecedesTheCut) {
    // With four entries of about equal compressed size, 60 percent falls at about 2.4 entries,
    // inside the third.
    const std::size_t cut = Bytes().size() * 6 / 10;
    const std::vector<DataSpan> spans = LocalData(Bytes());
    // An entry that ends exactly at the cut counts as whole. The cut then equals the start of the
    // next header, and the assertion below rejects it, since the partial entry needs at least one
    // byte of data.
    std::size_t cutEntry = 0;
    while (spans[cutEntry].end <= cut) ++cutEntry;
    ASSERT_GT(cut, spans[cutEntry].start) << "the cut falls in a header";

    const std::vector<Extracted> entries = Recover(Bytes().substr(0, cut));
    // The cut entry still has its local header, so it is listed too; the entries after it are
    // gone.
    ASSERT_EQ(entries.size(), cutEntry + 1);
    for (std::size_t i = 0; i < cutEntry; ++i) ExpectWhole(entries[i], Content()[i].second);
    const Extracted& partial = entries[cutEntry];
    // Which of the two is reported depends on how the decoder meets the missing data, so either is
    // accepted, but the output must be a true, nonempty and incomplete beginning.
    EXPECT_TRUE(partial.outcome.kind == Kind::CutShort || partial.outcome.kind == Kind::DamagedData)
        << DescribeOutcome(partial.outcome);
    EXPECT_GT(partial.content.size(), 0u);
    EXPECT_LT(partial.content.size(), Content()[cutEntry].second.size());
    EXPECT_TRUE(Content()[cutEntry].second.starts_with(partial.content));
}

TEST_P(MethodArchiveTest, AStopAtACheckPointEndsTheEntryWithinOneBlockAndKeepsItsFile) {
    SetRepairMode(std::get<1>(GetParam()));
    ClearDescriptorSeen();
    const std::filesystem::path out = dir_ / "out";
    CZipArchive archive;
    archive.OpenArchive(dir_.Write("in.zip", Bytes()), 0, 1, 0);
    constexpr std::size_t kBlock = 65535;
    int calls = 0;
    // The first two calls return true and the third false. The lambda refers to the local counter,
    // which has to outlive its use by the archive.
    archive.SetCheckPoint([&] { return ++calls < 3; });
    archive.ExtractEntry(0, out, kBlock);
    // A copy, since another entry is extracted from the same archive further down.
    const ExtractionOutcome stopped = archive.LastOutcome();
    EXPECT_EQ(stopped.kind, Kind::Stopped) << DescribeOutcome(stopped);
    EXPECT_EQ(stopped.outputPath, out / "part1.txt");
    // The block is written before its check point is asked, so the third call's refusal still
    // leaves three blocks, 196,605 bytes, in the file.
    EXPECT_TRUE(ReadFile(stopped.outputPath) == Content()[0].second.substr(0, 3 * kBlock));

    // Let through, every full block but the last passes a check point.
    calls = 0;
    archive.SetCheckPoint([&] { return ++calls > 0; });
    archive.ExtractEntry(1, out, kBlock);
    ExpectWhole({archive.LastOutcome(), ReadFile(out / "part2.txt")}, Content()[1].second);
    // 1,048,576 bytes are 16 blocks of 65,535 and 16 bytes more. The expected count is 16, so the
    // short rest brings no call.
    EXPECT_EQ(calls, static_cast<int>(Content()[1].second.size() / kBlock));
    archive.CloseArchive(true);
}

TEST(StreamedEntryOfAnyMethod, WithoutDescriptorItsStreamTellsWhereItEnds) {
    // Bit 3 set, zero sizes in the header, and the descriptor lost: the
    // Zstandard frame, like a deflate stream, marks its own end.
    const std::string& content = Content()[0].second;
    Entry streamed;
    streamed.name = "streamed.txt";
    streamed.data = content;
    streamed.method = zip::kMethodZstd;
    streamed.compressed = ZstdFrame(content);
    streamed.streamed = true;
    ZipWriter writer;
    writer.Add(streamed).Add("next.txt", "the next entry", 0);
    std::string bytes = writer.Build(false);
    // The descriptor lies right behind the compressed data. Once it is erased, the next local
    // header follows the frame directly, and the offset from the layout holds because nothing
    // before it moved.
    bytes.erase(writer.LastLayout().data[0] + streamed.compressed->size(), zip::kDescriptorSize);

    SetRepairMode(RepairMode::Quick);
    ClearDescriptorSeen();
    TempDir dir;
    CZipArchive archive;
    archive.OpenArchive(dir.Write("in.zip", bytes), 0, 1, 0);
    ASSERT_EQ(archive.EntryCount(), 2u);
    archive.ExtractEntry(0, dir / "out", 65535);
    // The descriptor held the CRC-32 and sizes, so the outcome is Unchecked and not Verified
    // although the content is complete.
    EXPECT_EQ(archive.LastOutcome().kind, Kind::Unchecked)
        << DescribeOutcome(archive.LastOutcome());
    EXPECT_TRUE(ReadFile(dir / "out" / "streamed.txt") == content);
    archive.CloseArchive(true);
}

INSTANTIATE_TEST_SUITE_P(
    Methods, MethodArchiveTest,
    testing::Combine(
        testing::Values(
            MethodCase{"Deflate64", [] { return SevenZipArchive(Content(), "Deflate64"); }},
            // 100k blocks: a cut entry still has whole blocks before the cut.
            MethodCase{"BZip2", [] { return SevenZipArchive(Content(), "BZip2", "-mx=1"); }},
            MethodCase{"LZMA", [] { return SevenZipArchive(Content(), "LZMA"); }},
            MethodCase{"XZ", [] { return SevenZipArchive(Content(), "XZ"); }},
            MethodCase{"Zstandard", ZstdArchive}),
        testing::Values(RepairMode::Quick, RepairMode::Advance)),
    [](const auto& test) {
        // Five methods in two modes make ten instances, and each needs a name of its own, such as
        // BZip2Quick.
        return std::string(std::get<0>(test.param).name) +
               (std::get<1>(test.param) == RepairMode::Quick ? "Quick" : "Advance");
    });

}  // namespace
}  // namespace kelvaro::test
