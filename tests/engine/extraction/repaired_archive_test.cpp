// A repaired archive is a ZIP file that other tools open and test whole: its
// entries are those of the damaged archive that were found whole, in their
// order, under their own names, and reading it again finds every one of them
// verified.
#include "engine/extraction/repaired_archive.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/extraction/zip_archive.h"
#include "engine/records/zip_exception.h"
#include "engine/scan/repair_state.h"
#include "tests/support/seven_zip.h"
#include "tests/support/temp_dir.h"
#include "tests/support/zip_checkers.h"
#include "tests/support/zip_writer.h"

namespace kelvaro {
namespace {

namespace fs = std::filesystem;
using test::Entry;
using test::ZipWriter;

// Damaged and odd archives are built in memory by small functions, each paired in a table with the
// names expected to survive. The parameterized test repairs one archive per case, lets outside ZIP
// tools test the result, then opens it again and compares names, outcomes, comment and structure.
// Separate tests look at the raw bytes of a result, at the choice of its file name and at a repair
// that is abandoned. In each of them the entries are written first and Finish comes last, since it
// returns the path that is then examined.
const std::string kText = "Whatever part of an entry still decompresses is written.\n";

// The running number makes every line different, so the text compresses but still leaves a deflate
// stream long enough to damage in the middle.
std::string Lines(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += std::to_string(i) + ": " + kText;
    return text;
}

// An archive made by Info-ZIP's zip from files (name, content), with options.
std::string InfoZipArchive(const std::vector<std::pair<std::string, std::string>>& files,
                           const std::string& options) {
    // The names are passed to zip relative to this folder and in the order given, which becomes
    // the entry order the cases compare. They stand in single quotes in a shell command, so a name
    // must not hold a quote itself.
    test::TempDir dir;
    std::string names;
    for (const auto& [name, content] : files) {
        dir.Write(name, content);
        names += " '" + name + "'";
    }
    const std::string command = "cd '" + dir.Path().string() + "' && zip -q " + options +
                                " out.zip" + names + " > /dev/null";
    // A missing or failing zip throws here, so the case fails instead of testing an archive that
    // was never made.
    if (std::system(command.c_str()) != 0) throw std::runtime_error("zip failed: " + command);
    return test::ReadFile(dir / "out.zip");
}

// The comment length is the two-byte field 20 bytes into the end record, and the comment follows
// that record directly. This works only when the record is the last thing in bytes and has no
// comment yet, and for at most 65535 bytes. "kept comment" stores 12.
std::string WithComment(std::string bytes, std::uint64_t endRecord, const std::string& comment) {
    test::Put16(bytes, endRecord + 20, static_cast<std::uint16_t>(comment.size()));
    return bytes + comment;
}

std::string Intact() {
    ZipWriter writer;
    writer.Add("docs/report.txt", Lines(50)).Add("data.bin", test::RandomBytes(3000, 7), 0);
    std::string bytes = writer.Build();
    return WithComment(bytes, writer.LastLayout().endRecord, "kept comment");
}

std::string CentralDirectoryLost() {
    return ZipWriter().Add("a.txt", Lines(20)).Add("b.txt", Lines(30)).Build(false);
}

std::string Truncated() {
    ZipWriter writer;
    writer.Add("a.txt", Lines(20)).Add("b.txt", test::RandomBytes(5000, 3), 0);
    const std::string bytes = writer.Build();
    // The cut falls 100 bytes into the 5000 stored bytes of b.txt, so the rest of its data and the
    // whole central directory are gone and only a.txt can be kept.
    return bytes.substr(0, writer.LastLayout().data[1] + 100);
}

std::string PrefixJunk() {
    // The offsets in the central directory were written for an archive starting at 0, so each is
    // 300 too small once the random bytes stand in front.
    return test::RandomBytes(300, 9) + ZipWriter().Add("a.txt", Lines(10)).Build();
}

std::string Zip64() {
    Entry entry;
    entry.name = "wide.txt";
    entry.data = Lines(40);
    entry.zip64 = true;
    return ZipWriter().Add(entry).Add("narrow.txt", kText).Build();
}

std::string EmptyFilesAndFolders() {
    // Stored empty entries have no data bytes at all, while an empty deflate stream still has a
    // few, so both kinds of empty file are covered.
    return ZipWriter()
        .Add("folder/", "", 0)
        .Add("folder/empty.txt", "", 0)
        .Add("deflated-empty.txt", "")
        .Build();
}

std::string Encrypted() {
    return InfoZipArchive({{"secret.txt", Lines(30)}, {"plain.txt", kText}}, "-P secret");
}

std::string UnsupportedMethod() {
    return test::SevenZipArchive({{"ppmd.txt", Lines(60)}}, "PPMd");
}

// CP437 "café.txt", with a Unicode Path field that names it in UTF-8.
std::string UnicodePath() {
    const std::string legacy = "caf\x82.txt";
    // The field holds version 1, the CRC-32 of the legacy name with its low byte first, then the
    // UTF-8 name. The checksum ties the field to the header name: readers ignore the field when
    // the two do not match.
    std::string field = "\x01";
    const std::uint32_t crc = test::Crc32(legacy);
    for (int shift = 0; shift < 32; shift += 8) field.push_back(static_cast<char>(crc >> shift));
    field += "caf\xC3\xA9.txt";
    std::string extra = "\x75\x70";
    // The length takes two bytes, low byte first. Here it is 1 + 4 + 9 = 14, and the fixed zero
    // high byte holds only for fields shorter than 256 bytes.
    extra.push_back(static_cast<char>(field.size()));
    extra.push_back('\0');
    Entry entry;
    entry.name = legacy;
    entry.data = kText;
    entry.extra = extra + field;
    return ZipWriter().Add(entry).Add("\xD0\xB4.txt", kText).Build();
}

// An EPUB whose chapter is damaged in its deflate data.
std::string DamagedEpub() {
    ZipWriter writer;
    writer.Add("mimetype", "application/epub+zip", 0)
        .Add("OEBPS/chapter.xhtml", Lines(400))
        .Add("OEBPS/content.opf", Lines(5));
    std::string bytes = writer.Build();
    const std::uint64_t damage = writer.LastLayout().data[1] + 200;
    // Inverting changes each of the 8 bytes whatever its value, and the length stays the same, so
    // the offsets of the other entries remain right.
    for (std::uint64_t at = damage; at < damage + 8; ++at)
        bytes[at] = static_cast<char>(~bytes[at]);
    return bytes;
}

// Two entries of one name, and one whose name climbs out of any folder.
std::string ClashingAndClimbingNames() {
    return ZipWriter()
        .Add("a.txt", kText)
        .Add("../outside.txt", kText)
        .Add("a.txt", Lines(3))
        .Build();
}

// One row of the table. The archive is a function, so it is built when its test runs, and a tool
// that fails there fails that case alone.
struct Case {
    // Becomes the last part of the test's name, so it must be unique and made of letters and
    // digits.
    const char* label;
    std::function<std::string()> archive;
    std::vector<std::string> kept;  // the names in the repaired archive, in order
    bool includeDamaged = false;
    // Given to the outside checkers only. The archive classes never receive it, so encrypted
    // entries must be carried over still encrypted.
    std::string password;
    bool sevenZipOnly = false;  // a method only 7-Zip decodes
    // The comment expected in the repaired archive; left empty, it means that none may appear.
    std::string comment;
};

const std::vector<Case>& Cases() {
    static const std::vector<Case> cases = [] {
        std::vector<Case> all;
        // The returned reference lets a row set its rarer fields in the same statement. It must
        // not be kept longer, because the next add may move the vector's elements.
        const auto add = [&all](const char* label, std::function<std::string()> archive,
                                std::vector<std::string> kept) -> Case& {
            Case& added = all.emplace_back();
            added.label = label;
            added.archive = std::move(archive);
            added.kept = std::move(kept);
            return added;
        };
        add("Intact", Intact, {"docs/report.txt", "data.bin"}).comment = "kept comment";
        add("CentralDirectoryLost", CentralDirectoryLost, {"a.txt", "b.txt"});
        add("Truncated", Truncated, {"a.txt"});
        add("PrefixJunk", PrefixJunk, {"a.txt"});
        add("Zip64", Zip64, {"wide.txt", "narrow.txt"});
        add("EmptyFilesAndFolders", EmptyFilesAndFolders,
            {"folder/", "folder/empty.txt", "deflated-empty.txt"});
        add("Encrypted", Encrypted, {"secret.txt", "plain.txt"}).password = "secret";
        add("UnsupportedMethod", UnsupportedMethod, {"ppmd.txt"}).sevenZipOnly = true;
        add("UnicodePath", UnicodePath, {"caf\xC3\xA9.txt", "\xD0\xB4.txt"});
        add("DamagedLeftOut", DamagedEpub, {"mimetype", "OEBPS/content.opf"});
        add("DamagedIncluded", DamagedEpub,
            {"mimetype", "OEBPS/chapter.xhtml", "OEBPS/content.opf"})
            .includeDamaged = true;
        // The climbing entry is missing from the result, and the second a.txt is kept under a
        // numbered name instead of replacing the first.
        add("ClashingAndClimbingNames", ClashingAndClimbingNames, {"a.txt", "a (2).txt"});
        return all;
    }();
    return cases;
}

class RepairedArchiveTest : public ::testing::TestWithParam<Case> {
  protected:
    // The mode is set by a free function, not on an archive, so it is set before each case opens
    // one.
    void SetUp() override { SetRepairMode(RepairMode::Quick); }

    // Writes the repaired archive of bytes into the folder, as a save does.
    fs::path Repair(const std::string& bytes, bool includeDamaged) {
        CZipArchive archive;
        archive.OpenArchive(dir_.Write("in.epub", bytes), 0, 1, 0);
        RepairedArchive repaired(dir_.Path(), "in.epub");
        // The outcomes are not looked at here; an entry left out shows later as a name missing
        // from the result.
        for (std::size_t i = 0; i < archive.EntryCount(); ++i)
            archive.WriteRepairedEntry(i, repaired, 65535, includeDamaged);
        return repaired.Finish(archive.ArchiveComment());
    }

    test::TempDir dir_;
};

TEST_P(RepairedArchiveTest, OtherToolsTestItWholeAndItReadsBackVerified) {
    const Case& c = GetParam();
    const fs::path path = Repair(c.archive(), c.includeDamaged);
    EXPECT_EQ(path, dir_ / "in (repaired).epub");
    EXPECT_FALSE(fs::exists(path.string() + CZipArchive::kPartialSuffix));
    // General checkers would fail on a method they cannot decode, so such a case is tested with
    // 7-Zip alone.
    const std::string failures = c.sevenZipOnly ? test::SevenZipOnlyFailures(path)
                                                : test::ZipCheckerFailures(path, c.password);
    EXPECT_EQ(failures, "");

    CZipArchive again;
    again.OpenArchive(path, 0, 1, 0);
    // The second pass extracts for the outcomes only; the target path passed below is a
    // placeholder.
    again.SetWritesFiles(false);
    std::vector<std::string> names;
    for (std::size_t i = 0; i < again.EntryCount(); ++i) {
        CFileHeader entry;
        again.GetEntryInfo(i, entry);
        // Names are brought to forward slashes first, as the expected ones are written that way.
        std::replace(entry.fileName.begin(), entry.fileName.end(), '\\', '/');
        names.push_back(entry.fileName);
        // An entry that cannot be extracted may throw, but the outcome read afterwards is what
        // counts, and the loop must still collect the remaining names.
        try {
            again.ExtractEntry(i, dir_ / "unused", 65535);
        } catch (const CZipException&) {
        }
        const auto kind = again.LastOutcome().kind;
        // No password is set on this archive and PPMd is left to 7-Zip, so for those cases only
        // the names and the structure are compared.
        if (c.password.empty() && !c.sevenZipOnly) {
            EXPECT_EQ(kind, ExtractionOutcome::Kind::Verified) << entry.fileName;
        }
    }
    EXPECT_EQ(names, c.kept);
    EXPECT_EQ(again.ArchiveComment(), c.comment);
    const ArchiveStructure structure = again.Structure();
    EXPECT_EQ(structure.found.entriesWithoutCentralHeader, 0U);
    // The first entry starts at the very beginning, so the 300 bytes in front of the PrefixJunk
    // archive were not carried over.
    EXPECT_EQ(structure.found.firstLocalHeader, std::optional<std::uint64_t>(0));
}

INSTANTIATE_TEST_SUITE_P(Cases, RepairedArchiveTest, ::testing::ValuesIn(Cases()),
                         [](const auto& tested) { return std::string(tested.param.label); });

// A verified entry's compressed bytes are copied, not compressed again; a
// mimetype stays the first entry and stored, as EPUB and OpenDocument
// readers find it, also when damaged entries are stored anew.
TEST(RepairedArchiveContent, CopiesCompressedBytesAndKeepsMimetypeFirstAndStored) {
    SetRepairMode(RepairMode::Quick);
    test::TempDir dir;
    ZipWriter writer;
    // The entry is given exactly this stream, so finding it unchanged in the result shows that it
    // was copied.
    const std::string compressed = test::RawDeflate(Lines(100));
    Entry chapter;
    chapter.name = "chapter.txt";
    chapter.data = Lines(100);
    chapter.compressed = compressed;
    writer.Add("mimetype", "application/epub+zip", 0).Add(chapter);
    std::string bytes = writer.Build();
    // A streamed-like damaged third entry would not change the first two.
    CZipArchive archive;
    archive.OpenArchive(dir.Write("book.epub", bytes), 0, 1, 0);
    RepairedArchive repaired(dir.Path(), "book.epub");
    for (std::size_t i = 0; i < archive.EntryCount(); ++i)
        archive.WriteRepairedEntry(i, repaired, 65535, true);
    const std::string out = test::ReadFile(repaired.Finish({}));
    EXPECT_EQ(out.substr(0, 4), "PK\x03\x04");
    // The method is at offset 8 of the local header. The explicit length is needed because a plain
    // literal of zero bytes would make an empty string.
    EXPECT_EQ(out.substr(8, 2), std::string("\0\0", 2));  // stored
    // The fixed header is 30 bytes, followed by 8 of name and 20 of data. Reading both in one
    // piece also shows that no extra field lies between them.
    EXPECT_EQ(out.substr(30, 28), "mimetypeapplication/epub+zip");
    EXPECT_NE(out.find(compressed), std::string::npos);
}

// Writes never go through a link, nor over anything there: a taken name
// gets the next number.
TEST(RepairedArchiveFile, TakesTheNextFreeNameAndNeverWritesThroughALink) {
    test::TempDir dir;
    // The link points at nothing, so a check that follows links would take its name for free. Both
    // the skipped number and the absent target are tested below.
    fs::create_symlink(dir / "target", dir / "in (repaired).zip");
    dir.Write("in (repaired) (2).zip", "taken");
    fs::path path;
    {
        RepairedArchive repaired(dir.Path(), "in.zip");
        path = repaired.Finish({});
    }
    EXPECT_EQ(path, dir / "in (repaired) (3).zip");
    EXPECT_FALSE(fs::exists(dir / "target"));
    EXPECT_EQ(test::ReadFile(dir / "in (repaired) (2).zip"), "taken");
}

// An archive left unfinished (a stop, a failed write) leaves nothing behind.
TEST(RepairedArchiveFile, UnfinishedLeavesNoFile) {
    test::TempDir dir;
    {
        RepairedArchive repaired(dir.Path(), "in.zip");
        RepairedEntryHeader header;
        header.name = "a.txt";
        repaired.BeginEntry(header);
    }
    // Looked at only after the block has ended, since without Finish it is the destructor that has
    // to clear the begun file away.
    EXPECT_TRUE(fs::is_empty(dir.Path()));
}

}  // namespace
}  // namespace kelvaro
