// A split set given by any of its parts is repaired as the one archive it
// was cut from; the report and the diagnosis name a part that is missing.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/analysis/installed_settings.h"
#include "tests/cli/cli_run.h"
#include "tests/support/split_sets.h"
#include "tests/support/temp_dir.h"

namespace kelvaro::test {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

// Keys each outcome by entry name and joins a detail on with ": ", so "not found" and its detail
// become one string to compare. A name that occurs twice keeps just its later outcome. The const
// operator[] needs "entries", "name" and "outcome" to be present.
std::map<std::string, std::string> Outcomes(const json& archive) {
    std::map<std::string, std::string> outcomes;
    for (const json& entry : archive["entries"]) {
        outcomes[entry["name"]] =
            entry["outcome"].get<std::string>() +
            (entry.contains("detail") ? ": " + entry["detail"].get<std::string>() : std::string());
    }
    return outcomes;
}

TEST(TarnwickCliSplitSet, AWholeSetChosenByItsFirstPartIsTestedWithoutAFinding) {
    InstalledSettings install;
    // Each maker gets its own TempDir, so parts of one format never lie beside those of the other.
    for (const SetMaker maker : {SetMaker::ZipSplit, SetMaker::SevenZipVolumes}) {
        TempDir dir;
        const auto parts = MakeSplitSet(dir / "set", maker);
        const fs::path reportPath = dir / "report.json";
        const auto run = RunCli({"-t", "--report", reportPath, parts.front()});
        EXPECT_EQ(run.status, 0) << run.err;
        const json archive = json::parse(ReadFile(reportPath))["archives"][0];
        // Equality with an empty array also rejects null, so the report has to carry a diagnosis
        // list even when it holds nothing.
        EXPECT_EQ(archive["diagnosis"], json::array());
        const std::map<std::string, std::string> verified = {
            {"ledger.txt", "verified"}, {"noise.bin", "verified"}, {"small.bin", "verified"}};
        EXPECT_EQ(Outcomes(archive), verified);
    }
}

TEST(TarnwickCliSplitSet, AMissingPartIsNamedAndCostsOnlyTheEntriesOnIt) {
    InstalledSettings install;
    TempDir dir;
    const auto parts = MakeSplitSet(dir / "set", SetMaker::ZipSplit);
    // The last part is the one handed to the command, so the part removed has to be another; the
    // checks below show that index 1 is set.z02.
    fs::remove(parts[1]);
    const fs::path reportPath = dir / "report.json";
    const auto run = RunCli({"-t", "--report", reportPath, parts.back()});
    EXPECT_EQ(run.status, 3) << run.err;
    // The newlines on both sides make this match a whole line, not part of a longer one.
    EXPECT_NE(run.err.find("\n  part set.z02 missing\n"), std::string::npos) << run.err;
    const json archive = json::parse(ReadFile(reportPath))["archives"][0];
    // Stops here on an empty list, since indexing element 0 of it would be out of range.
    ASSERT_FALSE(archive["diagnosis"].empty());
    EXPECT_EQ(archive["diagnosis"][0]["kind"], "part_missing");
    EXPECT_EQ(archive["diagnosis"][0]["part"], "set.z02");
    const std::map<std::string, std::string> outcomes = {
        {"ledger.txt", "not found: it starts on set.z02, which is missing"},
        {"noise.bin", "cut short"},
        {"small.bin", "verified"}};
    EXPECT_EQ(Outcomes(archive), outcomes);
}

}  // namespace
}  // namespace kelvaro::test
