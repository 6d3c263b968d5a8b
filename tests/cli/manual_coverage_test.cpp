// The help manual keeps up with the command line and the engine: every option
// tarnwick-cli's help lists and every outcome an entry can end with is
// explained in it.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <string>

#include "engine/extraction/extraction_outcome.h"
#include "tests/cli/cli_run.h"
#include "tests/support/temp_dir.h"

namespace kelvaro::test {
namespace {

namespace fs = std::filesystem;

std::string WholeManual() {
    std::string text;
    for (const auto& page : fs::directory_iterator(KELVARO_HELP_FOLDER)) {
        if (page.path().extension() == ".html") text += ReadFile(page.path());
    }
    return text;
}

TEST(HelpManual, ExplainsEveryOptionOfTheCommandLineAndEveryOutcome) {
    const std::string manual = WholeManual();
    const CliResult help = RunCli({"--help"});
    ASSERT_EQ(help.status, 0) << help.err;
    const std::regex option(R"((^|[\s,\[])(--[a-z][a-z-]*))");
    std::set<std::string> options;
    for (std::sregex_iterator found(help.out.begin(), help.out.end(), option), end; found != end;
         ++found) {
        options.insert((*found)[2].str());
    }
    EXPECT_GE(options.size(), 8u) << help.out;
    for (const std::string& name : options) {
        EXPECT_NE(manual.find("<code>" + name), std::string::npos) << name;
    }

    using Kind = ExtractionOutcome::Kind;
    int outcomes = 0;
    for (int kind = 0; std::string(OutcomeName(static_cast<Kind>(kind))) != "unknown"; ++kind) {
        ++outcomes;
        const std::string name = OutcomeName(static_cast<Kind>(kind));
        EXPECT_NE(manual.find("<td>" + name + "</td>"), std::string::npos) << name;
    }
    EXPECT_GE(outcomes, 17);
}

}  // namespace
}  // namespace kelvaro::test
