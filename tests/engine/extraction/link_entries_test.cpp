// Entries whose Unix mode makes them symbolic links: a file holding the target
// unless links are asked for, and a link only where it stays in the folder.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/extraction/zip_archive.h"
#include "engine/records/entry_path.h"
#include "tests/support/temp_dir.h"
#include "tests/support/zip_writer.h"

namespace kelvaro {
namespace {

namespace fs = std::filesystem;
using Kind = ExtractionOutcome::Kind;

// A link's target is stored as the entry's data. The high byte 3 of versionMadeBy says that the
// upper 16 bits of the attributes are a Unix mode, and 0120777 is the type bits 0120000 for a
// symbolic link plus permissions 0777. Attributes are kept only in the central directory, so these
// archives must be built with it.
test::Entry Link(std::string name, std::string target) {
    test::Entry entry;
    entry.name = std::move(name);
    entry.data = std::move(target);
    entry.versionMadeBy = 0x0314;  // Unix
    entry.externalAttributes = 0120777u << 16;
    return entry;
}

class LinkEntries : public ::testing::Test {
  protected:
    void SetUp() override {
        ClearDescriptorSeen();
        SetRepairMode(RepairMode::Quick);
    }

    // Extracts every entry in one open and returns each one's detail.
    std::vector<std::string> ExtractAll(const std::string& bytes, bool links) {
        // Files left by an earlier call would be kept and could stand in the way of the new ones,
        // changing the details returned.
        fs::remove_all(out_);
        archive_.SetLinks(links);
        archive_.OpenArchive(dir_.Write("in.zip", bytes), 0, 1, 0);
        std::vector<std::string> details;
        for (std::size_t i = 0; i < archive_.EntryCount(); ++i) {
            archive_.ExtractEntry(i, out_, 65535);
            // LastOutcome describes the latest extraction, so it is read before the next entry is
            // extracted.
            details.push_back(archive_.LastOutcome().detail);
        }
        archive_.CloseArchive(true);
        return details;
    }

    test::TempDir dir_;
    fs::path out_ = dir_ / "out";
    CZipArchive archive_;
};

TEST_F(LinkEntries, AreFilesHoldingTheirTargetUnlessLinksAreAskedFor) {
    const std::string bytes =
        test::ZipWriter().Add("lib/real.so", "code").Add(Link("lib/alias.so", "real.so")).Build();
    EXPECT_EQ(ExtractAll(bytes, false), (std::vector<std::string>{"", "link written as a file"}));
    EXPECT_FALSE(fs::is_symlink(out_ / "lib" / "alias.so"));
    EXPECT_EQ(test::ReadFile(out_ / "lib" / "alias.so"), "real.so");

    EXPECT_EQ(ExtractAll(bytes, true), (std::vector<std::string>{"", "link to real.so"}));
    // The link keeps the target text as stored; reading through it resolves real.so relative to
    // lib and so reaches the content "code".
    EXPECT_EQ(fs::read_symlink(out_ / "lib" / "alias.so"), "real.so");
    EXPECT_EQ(test::ReadFile(out_ / "lib" / "alias.so"), "code");
}

TEST_F(LinkEntries, ALinkLeadingOutsideStaysAFileAndNothingIsWrittenThroughOne) {
    const std::string escaping = "link written as a file: its target leads outside the folder";
    const auto details = ExtractAll(test::ZipWriter()
                                        .Add(Link("up", "../.."))
                                        .Add(Link("root", "/etc"))
                                        .Add(Link("here", "."))
                                        .Add("here/x.txt", "not through the link")
                                        .Build(),
                                    true);
    EXPECT_EQ(details, (std::vector<std::string>{escaping, escaping, "link to .",
                                                 "a link, file or folder stands in the way"}));
    EXPECT_EQ(test::ReadFile(out_ / "up"), "../..");
    // The link "here" leads to the output folder itself, so writing here/x.txt through it would
    // have created x.txt at the top.
    EXPECT_FALSE(fs::exists(out_ / "x.txt"));
}

TEST(LinkTargetStaysInside, ClimbsNoHigherThanTheFolderThenOnlyDescends) {
    // From a/b, two steps up reach the top and c/d descends again, while a third step leaves the
    // folder. The target b/../../c is refused from a, although by its text it ends at the top: b
    // may itself be a link, and a step up after it could lead elsewhere.
    const struct {
        const char* folder;
        const char* target;
        bool inside;
    } cases[] = {
        {"", "file", true},           {"a/b", "../../c/d", true}, {"a", "./b/./c", true},
        {"a/b", "../../../c", false}, {"", "..", false},          {"", "/etc/passwd", false},
        {"a", "b/../../c", false},    {"a", "", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LinkTargetStaysInside(c.folder, c.target), c.inside)
            << c.folder << " -> " << c.target;
    }
}

}  // namespace
}  // namespace kelvaro
