// Folders that DOS, Windows and Unix tools mark by attributes alone, and empty
// files that stand where a later entry needs a folder.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/extraction/zip_archive.h"
#include "tests/support/temp_dir.h"
#include "tests/support/zip_writer.h"

namespace kelvaro {
namespace {

namespace fs = std::filesystem;
using Kind = ExtractionOutcome::Kind;

constexpr std::uint16_t kMadeByDos = 0x0014;
constexpr std::uint16_t kMadeByUnix = 0x0314;

test::Entry Marked(std::string name, std::string data, std::uint16_t madeBy,
                   std::uint32_t attributes) {
    test::Entry entry;
    entry.name = std::move(name);
    entry.data = std::move(data);
    entry.method = 0;
    entry.versionMadeBy = madeBy;
    entry.externalAttributes = attributes;
    return entry;
}

class FolderEntries : public ::testing::Test {
  protected:
    void SetUp() override {
        ClearDescriptorSeen();
        SetRepairMode(RepairMode::Quick);
    }

    // Extracts every entry of the archive in one open, as a save does, and
    // returns their outcomes.
    std::vector<Kind> ExtractAll(const std::string& bytes) {
        archive_.OpenArchive(dir_.Write("in.zip", bytes), 0, 1, 0);
        std::vector<Kind> kinds;
        for (std::size_t i = 0; i < archive_.EntryCount(); ++i) {
            archive_.ExtractEntry(i, out_, 65535);
            kinds.push_back(archive_.LastOutcome().kind);
        }
        archive_.CloseArchive(true);
        return kinds;
    }

    test::TempDir dir_;
    fs::path out_ = dir_ / "out";
    CZipArchive archive_;
};

TEST_F(FolderEntries, AnEntryMarkedAsAFolderWithoutDataIsAFolder) {
    const struct {
        const char* how;
        test::Entry folder;
    } cases[] = {
        {"MS-DOS directory attribute", Marked("def", "", kMadeByDos, 0x10)},
        {"Unix mode of a folder", Marked("def", "", kMadeByUnix, 040755u << 16)},
    };
    for (const auto& c : cases) {
        fs::remove_all(out_);
        // After what it holds: no empty file can stand in for it then.
        const auto kinds =
            ExtractAll(test::ZipWriter().Add("def/foo", "in the folder").Add(c.folder).Build());
        EXPECT_EQ(kinds, (std::vector{Kind::Verified, Kind::Verified})) << c.how;
        EXPECT_EQ(archive_.LastOutcome().outputPath, out_ / "def" / "") << c.how;
        EXPECT_EQ(std::distance(fs::directory_iterator(out_), fs::directory_iterator()), 1)
            << c.how;
        EXPECT_EQ(test::ReadFile(out_ / "def" / "foo"), "in the folder") << c.how;
    }
}

TEST_F(FolderEntries, AttributesNeverCostData) {
    // A Unix mode of a folder read on a DOS entry is no folder either.
    const auto kinds = ExtractAll(test::ZipWriter()
                                      .Add(Marked("holds", "data", kMadeByDos, 0x10))
                                      .Add(Marked("plain", "", kMadeByDos, 040755u << 16))
                                      .Build());
    EXPECT_EQ(kinds, (std::vector{Kind::Verified, Kind::Verified}));
    EXPECT_EQ(test::ReadFile(out_ / "holds"), "data");
    EXPECT_TRUE(fs::is_regular_file(out_ / "plain"));
}

TEST_F(FolderEntries, AnEmptyFileOfThisRunGivesWayToAFolderALaterEntryNeeds) {
    // Without its central directory the folder entry lost its attributes.
    const auto kinds = ExtractAll(test::ZipWriter()
                                      .Add(Marked("def", "", kMadeByDos, 0x10))
                                      .Add("def/foo", "in the folder")
                                      .Build(false));
    EXPECT_EQ(kinds, (std::vector{Kind::Verified, Kind::Verified}));
    EXPECT_EQ(test::ReadFile(out_ / "def" / "foo"), "in the folder");
}

TEST_F(FolderEntries, AFileWithDataOrOneThisRunDidNotMakeStaysInTheWay) {
    fs::create_directories(out_);
    dir_.Write("out/before", "");
    const auto kinds = ExtractAll(test::ZipWriter()
                                      .Add("data", "kept")
                                      .Add("data/foo", "no room")
                                      .Add("before/foo", "no room")
                                      .Build());
    EXPECT_EQ(kinds, (std::vector{Kind::Verified, Kind::NotCreated, Kind::NotCreated}));
    EXPECT_EQ(test::ReadFile(out_ / "data"), "kept");
    EXPECT_TRUE(fs::is_regular_file(out_ / "before"));
}

}  // namespace
}  // namespace kelvaro
