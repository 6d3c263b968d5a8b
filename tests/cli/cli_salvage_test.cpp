#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "tests/analysis/installed_settings.h"
#include "tests/cli/cli_run.h"
#include "tests/support/temp_dir.h"
#include "tests/support/salvage_fixture.h"

namespace kelvaro::test {
namespace {

namespace fs = std::filesystem;

// Lines of words in a deflated entry, zeroed over 2000 bytes at 70% of its
// compressed data.
struct DamagedText {
    std::string original = WordLines(400000, 5);
    std::string archive = ArchiveWithHole("story.txt", original, 2000);
};

// The one file saved under destination.
std::string SavedStory(const fs::path& destination) {
    for (const auto& item : fs::recursive_directory_iterator(destination)) {
        if (item.path().filename() == "story.txt") return ReadFile(item.path());
    }
    return {};
}

// Every byte is the original's or a placeholder, and the file has its size.
bool SalvagedFrom(const std::string& saved, const std::string& original, char placeholder = '?') {
    return saved.size() == original.size() && saved != original &&
           !CompareWithPlaceholders(saved, original, placeholder).firstWrong;
}

// Salvaged entries are not verified: every run here ends with status 3.
TEST(TarnwickCliSalvage, SalvagesOnlyWhenAskedByOptionOrSettingWithItsPlaceholder) {
    InstalledSettings dir;
    const DamagedText text;
    const auto archive = dir.Dir().Write("book.zip", text.archive);
    for (const char* folder : {"plain", "option", "setting"}) {
        fs::create_directory(dir.Dir() / folder);
    }

    EXPECT_EQ(RunCli({"--dest", dir.Dir() / "plain", archive}).status, 3);
    EXPECT_FALSE(SalvagedFrom(SavedStory(dir.Dir() / "plain"), text.original));

    const fs::path report = dir.Dir() / "report.json";
    const auto result =
        RunCli({"--salvage", "--dest", dir.Dir() / "option", "--report", report, archive});
    EXPECT_EQ(result.status, 3) << result.err;
    EXPECT_TRUE(SalvagedFrom(SavedStory(dir.Dir() / "option"), text.original));
    EXPECT_NE(result.err.find("1 salvaged"), std::string::npos) << result.err;
    const auto entry = nlohmann::json::parse(ReadFile(report))["archives"][0]["entries"][0];
    EXPECT_EQ(entry["outcome"], "salvaged");
    EXPECT_GT(entry["salvage"]["recovered_after_damage"].get<std::uint64_t>(), 0u);
    EXPECT_EQ(entry["salvage"]["damaged_ranges"].size(), 1u);
    // Every byte written is counted once: sound, recovered, placeholder or
    // kept unconfirmed; the summary tells the last two as well.
    const auto count = [&](const char* name) { return entry["salvage"][name].get<std::uint64_t>(); };
    EXPECT_EQ(count("decoded_before_damage") + count("recovered_after_damage") +
                  count("placeholders") + count("unconfirmed"),
              entry["bytes_written"].get<std::uint64_t>());
    EXPECT_NE(result.err.find(" placeholders, " + std::to_string(count("unconfirmed")) +
                              " unconfirmed"),
              std::string::npos)
        << result.err;

    dir.Dir().Write("config/MORVE.conf", "[General]\nFilePath=" + dir.InstallFolder().native() +
                                             "\nSalvage=1\nSalvagePlaceholder=#\n");
    EXPECT_EQ(RunCli({"--dest", dir.Dir() / "setting", archive}).status, 3);
    EXPECT_TRUE(SalvagedFrom(SavedStory(dir.Dir() / "setting"), text.original, '#'));
}

}  // namespace
}  // namespace kelvaro::test
