/*
 * Drives CZipArchive from bytes to files: archives are built in memory, some then patched, cut or
 * overwritten, saved in a temporary folder, opened and extracted, and the files on disk are
 * compared with what went in. The fixture's Extract reopens the archive for a single entry, so
 * several calls in one test act as separate runs over the same output folder. Building without the
 * central directory leaves the local headers as the source of sizes and flags, so a field patched
 * there takes effect.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "engine/extraction/zip_archive.h"
#include "tests/support/temp_dir.h"
#include "tests/support/zip_writer.h"

namespace kelvaro {
namespace {

namespace fs = std::filesystem;

class Extraction : public ::testing::Test {
protected:
    // The repair mode and the descriptor mark are set through free functions and outlive the
    // fixture. A mark left by one test would switch off the descriptor check that another test in
    // the same process expects to throw.
    void SetUp() override {
        ClearDescriptorSeen();
        SetRepairMode(RepairMode::Quick);
    }

    // Opens the archive bytes and extracts entry index into the output folder.
    bool Extract(const std::string& bytes, std::size_t index = 0) {
        // Closing first lets a test call this repeatedly, also after a call that ended in an
        // exception. Files written before the reopening count as already there and are not
        // replaced.
        archive_.CloseArchive(true);
        archive_.OpenArchive(dir_.Write("in.zip", bytes), 0, 1, 0);
        return archive_.ExtractEntry(index, out_, 65535);
    }

    std::vector<std::string> OutputFiles() const {
        std::vector<std::string> files;
        // The fixture does not create the folder, and iterating over a missing one would throw.
        if (!fs::exists(out_)) return files;
        for (const auto& item : fs::recursive_directory_iterator(out_)) {
            if (item.is_regular_file()) files.push_back(fs::relative(item.path(), out_).string());
        }
        // Directory iteration has no fixed order, so the list is sorted to be comparable with a
        // literal one.
        std::sort(files.begin(), files.end());
        return files;
    }

    test::TempDir dir_;
    // Members are initialised in the order of declaration, so dir_ has to stay above this line.
    fs::path out_ = dir_ / "out";
    CZipArchive archive_;
};

TEST_F(Extraction, WritesEveryEntryByteExactWithItsTime) {
    // At 200,021 bytes the text is more than three times the 65,535 passed as buffer size, so it
    // cannot be written in one piece.
    const std::string text = "The quick brown fox. " + std::string(200000, 'x');
    const std::string noise = test::RandomBytes(100000, 9);
    test::ZipWriter writer;
    writer.Add("docs/readme.txt", text).Add("bin/noise.dat", noise, 0).Add("BACKUP.DAT", "pk");
    const std::string bytes = writer.Build();
    for (std::size_t i = 0; i < 3; ++i) EXPECT_TRUE(Extract(bytes, i));

    // Comparing inside EXPECT_TRUE keeps a failure from printing both long strings.
    EXPECT_TRUE(test::ReadFile(out_ / "docs/readme.txt") == text);
    EXPECT_TRUE(test::ReadFile(out_ / "bin/noise.dat") == noise);
    EXPECT_EQ(test::ReadFile(out_ / "BACKUP.DAT"), "pk") << "names with P and K are written";
    struct stat status {};
    ASSERT_EQ(stat((out_ / "docs/readme.txt").c_str(), &status), 0);
    EXPECT_EQ(status.st_mtime, 1330956192);  // 5 Mar 2012 14:03:12 UTC
}

TEST_F(Extraction, SkippedEntriesReportSuccessAndWriteNothing) {
    const struct {
        const char* name;
        const char* data;
    } cases[] = {{"", "nameless"}, {"empty-dir/", ""}, {"../escape.txt", "x"},
                 {"a\\..\\..\\b.txt", "x"}};
    for (const auto& c : cases) {
        EXPECT_TRUE(Extract(test::ZipWriter().Add(c.name, c.data, 0).Build())) << c.name;
    }
    // The archive from the last loop round is still open and has one entry, so index 5 lies past
    // the end.
    EXPECT_TRUE(archive_.ExtractEntry(5, out_, 65535)) << "an index past the end is nameless";
    // Entry 0 was skipped with success a moment ago; with a buffer size of 0 the same entry
    // reports failure.
    EXPECT_FALSE(archive_.ExtractEntry(0, out_, 0)) << "no buffer, no extraction";
    EXPECT_TRUE(OutputFiles().empty());
}

TEST_F(Extraction, OutputPathsStayInsideTheDestination) {
    const struct {
        // This is a std::string because one name contains a zero byte, at which a plain C string
        // would end. Its length of 8 is given explicitly for the same reason.
        std::string name;
        std::string expected;
    } cases[] = {
        {"C:\\dir\\a.txt", "dir/a.txt"},
        {"/etc/passwd", "etc/passwd"},
        {"\\\\server\\share\\f", "server/share/f"},
        {"d:x.txt", "x.txt"},
        {"./a/./b.txt", "a/b.txt"},
        {std::string("ctl\x01\x1F\x7F.txt"), "ctl___.txt"},
        {std::string("nul\0byte", 8), "nul_byte"},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(Extract(test::ZipWriter().Add(c.name, "data", 0).Build())) << c.expected;
        EXPECT_EQ(test::ReadFile(out_ / c.expected), "data") << c.expected;
    }
    // The loop has found seven different files, so a count of seven proves that no name left an
    // additional file in the folder.
    EXPECT_EQ(OutputFiles().size(), std::size(cases));
}

TEST_F(Extraction, FailsWithoutWritingWhenTheOutputCannotBeCreated) {
    test::ZipWriter writer;
    // The order matters: index 0 has to leave a file with data on disk before index 1 asks for a
    // folder of that name.
    writer.Add("blocker", "file", 0).Add("blocker/inner.txt", "x", 0).Add("folder\\", "x", 0);
    const std::string bytes = writer.Build();
    EXPECT_TRUE(Extract(bytes, 0));
    EXPECT_FALSE(Extract(bytes, 1)) << "a file stands where a folder is needed";
    EXPECT_FALSE(Extract(bytes, 2)) << "a name ending in a separator is no file";
    EXPECT_EQ(OutputFiles(), (std::vector<std::string>{"blocker"}));
}

// Text-like content, so that the whole deflate stream is Huffman-coded.
std::string NumberedLines(int count) {
    std::string text;
    // Stepping by 7919 modulo 10007 scatters the numbers: 0, 7919, 5831 and so on. They repeat
    // only after 10,007 lines, about 99,000 bytes, which is beyond the 32 KB window in which
    // deflate finds copies. The largest product, 19999 * 7919, still fits an int.
    for (int i = 0; i < count; ++i) text += "line " + std::to_string(i * 7919 % 10007) + "\n";
    return text;
}

TEST_F(Extraction, DamagedOrCutDataGivesWhatDecompresses) {
    const std::string data = NumberedLines(20000);
    test::ZipWriter writer;
    writer.Add("cut.bin", data);
    const std::string whole = writer.Build(false);

    // Cut by the end of the archive in the middle of the data.
    EXPECT_TRUE(Extract(whole.substr(0, whole.size() / 2)));
    const std::string cut = test::ReadFile(out_ / "cut.bin");
    EXPECT_GT(cut.size(), 0u);
    EXPECT_LT(cut.size(), data.size());
    // Data cut short must be an exact prefix of the original, with nothing wrong or padded at its
    // end.
    EXPECT_TRUE(cut == data.substr(0, cut.size()));

    // Garbage in the middle of the deflate stream.
    std::string damaged = whole;
    damaged.replace(damaged.size() / 2, 64, std::string(64, '\xFF'));
    EXPECT_TRUE(Extract(damaged));
    // What came before the damage is intact; the file ends where decoding failed.
    const std::string partial = test::ReadFile(out_ / "cut.bin");
    const std::size_t intact = data.size() / 3;
    EXPECT_GT(partial.size(), intact);
    EXPECT_LT(partial.size(), data.size());
    EXPECT_TRUE(partial.compare(0, intact, data, 0, intact) == 0);
    EXPECT_FALSE(archive_.DecompressFailed);
}

TEST_F(Extraction, StoredSizesLargerThanTheDataGiveTheDataThereIs) {
    std::string bytes = test::ZipWriter().Add("s.txt", "stored!", 0).Build(false);
    // The compressed size, at offset 18, keeps its true value of 7, so the two sizes of this
    // stored entry disagree.
    test::Put32(bytes, 22, 5000);  // uncompressed size beyond the compressed
    EXPECT_TRUE(Extract(bytes));
    EXPECT_EQ(test::ReadFile(out_ / "s.txt"), "stored!");
}

TEST_F(Extraction, BlankedExtraFieldLengthsAreCorrected) {
    // 0x2007 is the true length 7 with its high zero byte turned into 0x20, a space; in 0x2020
    // both bytes of a zero length are blanked. Taken literally, 0x2007 would skip 8,199 bytes and
    // miss the payload.
    for (auto [field, extra] : {std::pair<std::uint16_t, std::string>{0x2007, "1234567"},
                                {0x2020, ""}}) {
        test::Entry entry;
        entry.name = "e.txt";
        entry.data = "payload";
        entry.method = 0;
        entry.extra = extra;
        std::string bytes = test::ZipWriter().Add(entry).Build(false);
        test::Put16(bytes, 28, field);
        EXPECT_TRUE(Extract(bytes));
        EXPECT_EQ(test::ReadFile(out_ / "e.txt"), "payload") << field;
    }
}

TEST_F(Extraction, ADisagreeingDescriptorRaisesAfterTheFileIsWritten) {
    test::Entry entry;
    entry.name = "d.txt";
    entry.data = "descriptor check";
    entry.extraFlags = 0x0008;  // announces a descriptor, but a header follows the data
    test::ZipWriter writer;
    // The second entry supplies the local header that stands where the first one's descriptor is
    // announced.
    writer.Add(entry).Add("next.txt", "n");
    EXPECT_THROW(Extract(writer.Build(false)), CZipException);
    EXPECT_EQ(test::ReadFile(out_ / "d.txt"), "descriptor check");

    // Once a descriptor was seen before a header, descriptors are not checked.
    MarkDescriptorSeen();
    EXPECT_TRUE(Extract(writer.Build(false)));
}

TEST_F(Extraction, StreamedEntriesAreWrittenWithOrWithoutTheirDescriptor) {
    const std::string deflated = test::RandomBytes(30000, 5) + std::string(30000, 'q');
    const std::string stored = "stored streamed data";
    test::ZipWriter writer;
    for (auto [name, data, method, signature] :
         {std::tuple<const char*, std::string, std::uint16_t, bool>{"d1", deflated, 8, true},
          {"s1", stored, 0, true},
          {"d2", deflated, 8, false},
          {"s2", stored, 0, false},
          {"s3", "", 0, false}}) {
        test::Entry entry;
        entry.name = name;
        entry.data = data;
        entry.method = method;
        entry.streamed = true;
        entry.descriptorSignature = signature;
        writer.Add(entry);
    }
    // The signature of a central header follows the last entry, so s3 too has a record after it
    // instead of the end of the file.
    const std::string bytes = writer.Build(false) + std::string("PK\x01\x02", 4);
    for (std::size_t i = 0; i < 5; ++i) EXPECT_TRUE(Extract(bytes, i)) << i;
    EXPECT_TRUE(test::ReadFile(out_ / "d1") == deflated);
    EXPECT_EQ(test::ReadFile(out_ / "s1"), stored);
    EXPECT_TRUE(test::ReadFile(out_ / "d2") == deflated) << "a deflate stream ends by itself";
    EXPECT_EQ(test::ReadFile(out_ / "s2"), stored) << "the bare descriptor is left out";
    EXPECT_TRUE(fs::exists(out_ / "s3")) << "an unresolved entry is not skipped as empty";

    // Without any descriptor, stored data runs to the end of the file.
    std::string cut = bytes.substr(0, writer.LastLayout().local[1]);
    // The 16 bytes are the signature, the CRC and two sizes of 4 bytes each. A descriptor without
    // signature, like that of d2, would take 12.
    cut.resize(cut.size() - 16);  // drop d1's descriptor
    EXPECT_TRUE(Extract(cut));
    EXPECT_TRUE(test::ReadFile(out_ / "d1") == deflated);
}

// The mark of a file being written never makes a long name too long.
TEST_F(Extraction, NamesOfTheLongestLengthAreWritten) {
    // Common Linux file systems allow names of 255 bytes, so even one more character for a
    // temporary name would make creation fail.
    const std::string name(255, 'n');
    EXPECT_TRUE(Extract(test::ZipWriter().Add(name, "long").Build()));
    EXPECT_EQ(archive_.LastOutcome().kind, ExtractionOutcome::Kind::Verified);
    EXPECT_EQ(test::ReadFile(out_ / name), "long");
    EXPECT_EQ(OutputFiles(), std::vector<std::string>{name});
}

// A file that this opening of the archive did not write is never replaced:
// it may be what an earlier run recovered.
TEST_F(Extraction, ExtractingAgainKeepsTheFilesAlreadyThere) {
    const std::string bytes = test::ZipWriter().Add("r.txt", "new").Build();
    fs::create_directories(out_);
    dir_.Write("out/r.txt", "old and longer");
    EXPECT_TRUE(Extract(bytes));
    EXPECT_EQ(archive_.LastOutcome().outputPath, out_ / "r (2).txt");
    // The copy numbered 2 came from the previous opening, so it is kept as well and the number
    // rises to 3.
    EXPECT_TRUE(Extract(bytes));
    EXPECT_EQ(archive_.LastOutcome().outputPath, out_ / "r (3).txt");
    EXPECT_EQ(test::ReadFile(out_ / "r.txt"), "old and longer");
    // A space sorts before a dot, which puts the numbered copies ahead of r.txt.
    EXPECT_EQ(OutputFiles(), (std::vector<std::string>{"r (2).txt", "r (3).txt", "r.txt"}));
}

TEST_F(Extraction, EntriesPast65535AreExtractedByTheirOwnIndex) {
    test::ZipWriter writer;
    // Name and content both equal the index, so the file shows which entry was taken. An index cut
    // to 16 bits would turn 65538 into 2 and write the file "2" instead.
    for (int i = 0; i < 65540; ++i) writer.Add(std::to_string(i), std::to_string(i), 0);
    EXPECT_TRUE(Extract(writer.Build(), 65538));
    EXPECT_EQ(test::ReadFile(out_ / "65538"), "65538");
}

}  // namespace
}  // namespace kelvaro
