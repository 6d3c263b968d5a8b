// Names and paths reach the terminal with their control characters escaped, so
// that a hostile archive cannot drive it; the report keeps them, JSON-escaped.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "cli/terminal_text.h"
#include "tests/analysis/installed_settings.h"
#include "tests/cli/cli_run.h"
#include "tests/support/zip_writer.h"

namespace kelvaro::test {
namespace {

namespace fs = std::filesystem;

TEST(EscapeControls, EscapesC0C1DeleteAndBrokenUtf8AndKeepsTheRest) {
    const std::pair<std::string, std::string> cases[] = {
        {"docs\\report.txt", "docs\\report.txt"},
        {"a\tb\nc\rd", "a\\x09b\\x0ac\\x0dd"},
        {"\x1b]0;owned\x07", "\\x1b]0;owned\\x07"},
        {"del\x7f", "del\\x7f"},
        {"c1 \xc2\x85 \xc2\x9b \xc2\x9f", "c1 \\u0085 \\u009b \\u009f"},
        // U+00A0 and beyond are printable.
        {"\xc2\xa0\xc3\xa9\xe2\x80\xba\xf0\x9f\x98\x80",
         "\xc2\xa0\xc3\xa9\xe2\x80\xba\xf0\x9f\x98\x80"},
        // A lone C1 byte, a cut sequence and an overlong form are no UTF-8.
        {"lone \x9b[2J", "lone \\x9b[2J"},
        {"cut \xe2\x80", "cut \\xe2\\x80"},
        {"overlong \xc0\x9b", "overlong \\xc0\\x9b"},
        {std::string("nul\0end", 7), "nul\\x00end"},
    };
    for (const auto& [text, escaped] : cases) EXPECT_EQ(cli::EscapeControls(text), escaped);
}

// One name a terminal would obey (it retitles the window and rings), one that a
// legacy code page turns into a C1 control, and the first with a wrong CRC-32
// so that it is named again after the save.
std::string HostileArchive() {
    ZipWriter writer;
    writer.Add("evil\x1b]0;owned\x07.txt", "x").Add("price\x9b.txt", "y");
    std::string bytes = writer.Build();
    Put32(bytes, writer.LastLayout().local[0] + 14, 0);
    Put32(bytes, writer.LastLayout().central[0] + 16, 0);
    return bytes;
}

TEST(TarnwickCliEscaping, ListingSummaryAndMessagesNeverCarryControlCharacters) {
    InstalledSettings install;
    const fs::path archive = install.Dir().Write("hostile.zip", HostileArchive());
    const fs::path gone = install.Dir() / "gone\x1b[2J\xff.zip";
    const fs::path reportPath = install.Dir() / "report.json";
    const auto result = RunCli({"--list", "--code-page", "ISO-8859-1", "--dest",
                                install.Dir() / "out", "--report", reportPath, archive, gone});
    EXPECT_EQ(result.status, 1) << result.err;
    EXPECT_TRUE(result.out.starts_with("evil\\x1b]0;owned\\x07.txt\t")) << result.out;
    EXPECT_NE(result.out.find("\nprice\\u009b.txt\t"), std::string::npos) << result.out;
    EXPECT_NE(result.err.find("\n  evil\\x1b]0;owned\\x07.txt: CRC mismatch\n"), std::string::npos)
        << result.err;
    EXPECT_NE(result.err.find("cannot read " + (install.Dir() / "gone").native() +
                              "\\x1b[2J\\xff.zip: no such file\n"),
              std::string::npos)
        << result.err;
    for (const std::string* stream : {&result.out, &result.err}) {
        EXPECT_EQ(stream->find_first_of("\x1b\x07\x9b"), std::string::npos) << *stream;
        EXPECT_EQ(stream->find("\xc2\x9b"), std::string::npos) << *stream;
    }

    const std::string reportText = ReadFile(reportPath);
    EXPECT_EQ(reportText.find('\x1b'), std::string::npos);
    const auto entries = nlohmann::json::parse(reportText)["archives"][0]["entries"];
    EXPECT_EQ(entries[0]["name"], "evil\x1b]0;owned\x07.txt");
    EXPECT_EQ(entries[1]["name"], "price\xc2\x9b.txt");
}

// --code-page decodes legacy names for this run, in place of the CodePage setting.
TEST(TarnwickCliEscaping, TheCodePageOfTheRunOverridesTheSetting) {
    InstalledSettings install;
    std::ofstream(install.Dir() / "config" / "MORVE.conf", std::ios::app) << "CodePage=CP437\n";
    const fs::path archive = install.Dir().Write("hostile.zip", HostileArchive());
    const auto bySetting = RunCli({"--list", archive});
    EXPECT_NE(bySetting.out.find("\nprice\xc2\xa2.txt\t"), std::string::npos) << bySetting.out;
    const auto byOption = RunCli({"--list", "--code-page", "ISO-8859-1", archive});
    EXPECT_NE(byOption.out.find("\nprice\\u009b.txt\t"), std::string::npos) << byOption.out;
}

// A setting nobody can decode with is said, not silently replaced by CP437.
TEST(TarnwickCliEscaping, AnUnknownCodePageSettingIsToldAndNamesAreReadAsCp437) {
    InstalledSettings install;
    std::ofstream(install.Dir() / "config" / "MORVE.conf", std::ios::app) << "CodePage=NOPE-42\n";
    const fs::path archive = install.Dir().Write("hostile.zip", HostileArchive());
    const std::string notice =
        "tarnwick-cli: CodePage setting \"NOPE-42\" is not a known code page: names that are "
        "not UTF-8 are read as CP437\n";
    const auto bySetting = RunCli({"--list", archive});
    EXPECT_NE(bySetting.err.find(notice), std::string::npos) << bySetting.err;
    EXPECT_NE(bySetting.out.find("\nprice\xc2\xa2.txt\t"), std::string::npos) << bySetting.out;
    const auto byOption = RunCli({"--list", "--code-page", "ISO-8859-1", archive});
    EXPECT_EQ(byOption.err.find("CodePage setting"), std::string::npos) << byOption.err;
}

}  // namespace
}  // namespace kelvaro::test
