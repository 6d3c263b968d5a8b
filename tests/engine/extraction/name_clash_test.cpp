// Different names in an archive that come out as one path on the destination
// each keep a file of their own; only a later entry of the same name replaces
// an earlier one. The same files come out one by one and with the run-ahead.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/extraction/run_ahead_extraction.h"
#include "engine/extraction/zip_archive.h"
#include "engine/scan/repair_state.h"
#include "tests/support/failing_disk.h"
#include "tests/support/temp_dir.h"
#include "tests/support/zip_writer.h"

namespace kelvaro {
namespace {

namespace fs = std::filesystem;
namespace disk = test::failing_disk;

constexpr std::uint16_t kUtf8Flag = 0x800;

// Large enough for some entries to be written ahead on the second thread.
std::string Content(char fill) {
    return std::string(RunAheadExtraction::kRunAheadSize + 1, fill);
}

struct Case {
    const char* name;
    bool ignoresCase;
    bool runAhead;
};

class NameClashes : public ::testing::TestWithParam<Case> {
  protected:
    void SetUp() override {
        SetRepairMode(RepairMode::Quick);
        disk::ignoresCase = GetParam().ignoresCase;
    }
    void TearDown() override { disk::Heal(); }

    // Saves every entry of the archive, and returns the files of the folder
    // with their content's first byte, and the output path of each entry.
    std::map<std::string, char> SaveAll(const std::string& bytes,
                                        std::vector<std::string>& outputNames) {
        archive_.OpenArchive(dir_.Write("in.zip", bytes), 0, 1, 0);
        if (GetParam().runAhead) {
            RunAheadExtraction extraction(archive_, out_, 65535);
            for (std::size_t i = 0; i < archive_.EntryCount(); ++i)
                outputNames.push_back(extraction.Extract(i).outputPath.filename());
        } else {
            for (std::size_t i = 0; i < archive_.EntryCount(); ++i) {
                archive_.ExtractEntry(i, out_, 65535);
                outputNames.push_back(archive_.LastOutcome().outputPath.filename());
            }
        }
        std::map<std::string, char> files;
        for (const auto& item : fs::directory_iterator(out_))
            files[item.path().filename()] = test::ReadFile(item.path()).front();
        return files;
    }

    test::TempDir dir_;
    fs::path out_ = dir_ / "out";
    CZipArchive archive_;
};

TEST_P(NameClashes, EachNameKeepsAFileAndOnlyTheSameNameReplaces) {
    test::ZipWriter writer;
    const auto add = [&writer](std::string name, char fill, std::uint16_t flags = 0) {
        test::Entry entry;
        entry.name = std::move(name);
        entry.data = Content(fill);
        entry.method = 0;
        entry.extraFlags = flags;
        writer.Add(std::move(entry));
    };
    add("report\xff.txt", '1', kUtf8Flag);  // both become report\uFFFD.txt
    add("report\xfe.txt", '2', kUtf8Flag);
    add("ctl\x01.txt", '3');  // both become ctl_.txt
    add("ctl\x02.txt", '4');
    add("Case.txt", '5');
    add("CASE.txt", '6');
    add("same.txt", '7');
    add("same.txt", '8');  // the later copy of the same name is the one kept
    std::vector<std::string> used;
    const std::map<std::string, char> files = SaveAll(writer.Build(), used);

    const std::string replacement = "report\xef\xbf\xbd";
    std::map<std::string, char> expected = {
        {replacement + ".txt", '1'}, {replacement + " (2).txt", '2'},
        {"ctl_.txt", '3'},           {"ctl_ (2).txt", '4'},
        {"Case.txt", '5'},           {"same.txt", '8'}};
    const std::string caseTwin = GetParam().ignoresCase ? "CASE (2).txt" : "CASE.txt";
    expected[caseTwin] = '6';
    EXPECT_EQ(files, expected);
    EXPECT_EQ(used, (std::vector<std::string>{replacement + ".txt", replacement + " (2).txt",
                                              "ctl_.txt", "ctl_ (2).txt", "Case.txt", caseTwin,
                                              "same.txt", "same.txt"}));
}

INSTANTIATE_TEST_SUITE_P(Destinations, NameClashes,
                         ::testing::Values(Case{"CaseSensitiveOneByOne", false, false},
                                           Case{"CaseSensitiveRunAhead", false, true},
                                           Case{"IgnoringCaseOneByOne", true, false},
                                           Case{"IgnoringCaseRunAhead", true, true}),
                         [](const ::testing::TestParamInfo<Case>& param) {
                             return std::string(param.param.name);
                         });

// Files that were there before the save are refused, not replaced; in a
// folder the save made, only what the save itself left there stands in the
// way: a folder it made, not a file an earlier entry of the same name wrote.
TEST(RefusedFiles, InAFolderTheSaveMadeOnlyWhatTheSaveLeftThereIsInTheWay) {
    SetRepairMode(RepairMode::Quick);
    test::TempDir dir;
    const fs::path out = dir / "out";
    fs::create_directories(out / "old");
    dir.Write("out/old/b.txt", "before");
    test::ZipWriter writer;
    for (const auto& [name, data] :
         std::vector<std::pair<std::string, std::string>>{{"new/a.txt", "1"},
                                                          {"new/a.txt", "2"},
                                                          {"new/sub/", ""},
                                                          {"new/sub", "3"},
                                                          {"old/b.txt", "4"}}) {
        test::Entry entry;
        entry.name = name;
        entry.data = data;
        entry.method = 0;
        writer.Add(std::move(entry));
    }
    CZipArchive archive;
    archive.SetExistingFiles(CZipArchive::ExistingFiles::Refuse);
    archive.OpenArchive(dir.Write("in.zip", writer.Build()), 0, 1, 0);
    std::vector<ExtractionOutcome::Kind> kinds;
    for (std::size_t i = 0; i < archive.EntryCount(); ++i) {
        archive.ExtractEntry(i, out, 65535);
        kinds.push_back(archive.LastOutcome().kind);
    }
    using Kind = ExtractionOutcome::Kind;
    EXPECT_EQ(kinds, (std::vector<Kind>{Kind::Verified, Kind::Verified, Kind::Verified,
                                        Kind::NotCreated, Kind::NotCreated}));
    EXPECT_EQ(test::ReadFile(out / "new" / "a.txt"), "2");
    EXPECT_TRUE(fs::is_directory(out / "new" / "sub"));
    EXPECT_EQ(test::ReadFile(out / "old" / "b.txt"), "before");
    EXPECT_EQ(std::distance(fs::directory_iterator(out / "new"), fs::directory_iterator()), 2);
}

}  // namespace
}  // namespace kelvaro
