// What tarnwick-cli says is wrong with each archive's records, in every mode:
// on standard error after the summary, and as "diagnosis" in the report.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/analysis/installed_settings.h"
#include "tests/cli/cli_run.h"
#include "tests/support/temp_dir.h"
#include "tests/support/zip_writer.h"

namespace kelvaro::test {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

ZipWriter TwoStored() {
    ZipWriter writer;
    writer.Add("a.txt", "first entry\n", 0).Add("docs/b.bin", RandomBytes(2000, 3), 0);
    return writer;
}

std::string Intact() {
    return TwoStored().Build();
}

// A comment after the end record, as a writer may leave one.
std::string WithComment() {
    ZipWriter writer = TwoStored();
    std::string bytes = writer.Build();
    const std::string comment(1000, 'c');
    Put16(bytes, writer.LastLayout().endRecord + 20, static_cast<std::uint16_t>(comment.size()));
    return bytes + comment;
}

// The end record's fields all ones, their values in a Zip64 end record
// before it, as writers do when they do not fit.
std::string WithZip64EndRecord() {
    ZipWriter writer = TwoStored();
    const std::string bytes = writer.Build();
    const Layout& layout = writer.LastLayout();
    const std::uint64_t centralSize = layout.endRecord - layout.central[0];
    std::string wide(56, '\0');
    Put32(wide, 0, 0x06064B50);
    Put32(wide, 4, 44);
    Put32(wide, 24, 2);
    Put32(wide, 32, 2);
    Put32(wide, 40, static_cast<std::uint32_t>(centralSize));
    Put32(wide, 48, static_cast<std::uint32_t>(layout.central[0]));
    std::string locator(20, '\0');
    Put32(locator, 0, 0x07064B50);
    Put32(locator, 8, static_cast<std::uint32_t>(layout.endRecord));
    Put32(locator, 16, 1);
    std::string end = bytes.substr(layout.endRecord);
    Put16(end, 8, 0xFFFF);
    Put16(end, 10, 0xFFFF);
    Put32(end, 12, 0xFFFFFFFF);
    Put32(end, 16, 0xFFFFFFFF);
    return bytes.substr(0, layout.endRecord) + wide + locator + end;
}

std::string JunkInFront() {
    return std::string(1000, 'J') + Intact();
}

std::string WithoutCentralDirectory() {
    return TwoStored().Build(false);
}

std::string EndRecordCountsThree() {
    ZipWriter writer = TwoStored();
    std::string bytes = writer.Build();
    Put16(bytes, writer.LastLayout().endRecord + 8, 3);
    Put16(bytes, writer.LastLayout().endRecord + 10, 3);
    return bytes;
}

// Quick Repair walks past the second local header, whose signature is gone;
// its central header still names it.
std::string SecondLocalSignatureBroken() {
    ZipWriter writer = TwoStored();
    std::string bytes = writer.Build();
    bytes[writer.LastLayout().local[1]] = 'X';
    return bytes;
}

// The central directory lists the first entry only, and its end record agrees.
std::string SecondEntryNotInCentralDirectory() {
    ZipWriter writer = TwoStored();
    const std::string bytes = writer.Build();
    const Layout& layout = writer.LastLayout();
    const std::string first =
        bytes.substr(layout.central[0], layout.central[1] - layout.central[0]);
    std::string end = bytes.substr(layout.endRecord);
    Put16(end, 8, 1);
    Put16(end, 10, 1);
    Put32(end, 12, static_cast<std::uint32_t>(first.size()));
    return bytes.substr(0, layout.central[0]) + first + end;
}

std::string CutInSecondEntry() {
    ZipWriter writer = TwoStored();
    const std::string bytes = writer.Build();
    return bytes.substr(0, writer.LastLayout().data[1] + 500);
}

// A download resumed 500 bytes too early, inside the second entry's data.
std::string ResumedTooEarly() {
    ZipWriter writer = TwoStored();
    const std::string bytes = writer.Build();
    const std::uint64_t to = writer.LastLayout().data[1] + 1200;
    return bytes.substr(0, to) + bytes.substr(to - 500);
}

// A download into a file made at its full size, stopped in the second entry.
std::string StoppedInSecondEntry() {
    ZipWriter writer = TwoStored();
    std::string bytes = writer.Build();
    const std::uint64_t stop = writer.LastLayout().data[1] + 500;
    return bytes.replace(stop, bytes.size() - stop, bytes.size() - stop, '\0');
}

std::string StoppedTailMessage() {
    ZipWriter writer = TwoStored();
    const std::uint64_t size = writer.Build().size();
    const std::uint64_t dataEnd = writer.LastLayout().central[0];
    return "download stopped: the file ends in " + std::to_string(size - dataEnd) +
           " bytes of zeros from offset " + std::to_string(dataEnd);
}

// Every LF written as CR LF: text lines and binary data, both stored.
std::string SentAsText() {
    std::string text;
    for (int i = 0; i < 40; ++i) text += "line " + std::to_string(i) + "\n";
    ZipWriter writer;
    writer.Add("a.txt", text, 0).Add("docs/b.bin", RandomBytes(6000, 3), 0);
    std::string sent;
    for (const char c : writer.Build()) sent += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return sent;
}

std::vector<std::string> Kinds(const json& diagnosis) {
    std::vector<std::string> kinds;
    for (const json& finding : diagnosis) kinds.push_back(finding["kind"]);
    return kinds;
}

TEST(TarnwickCliDiagnosis, SaysWhatIsWrongWithEachArchiveInEveryMode) {
    const struct {
        const char* label;
        std::function<std::string()> bytes;
        std::vector<std::string> kinds;
        std::vector<std::string> messages;
    } cases[] = {
        {"intact", Intact, {}, {}},
        {"comment", WithComment, {}, {}},
        {"zip64 end", WithZip64EndRecord, {}, {}},
        {"junk",
         JunkInFront,
         {"bytes_before_first_header"},
         {"1000 bytes before the first local header"}},
        {"no directory",
         WithoutCentralDirectory,
         {"central_directory_missing", "end_record_missing"},
         {"central directory missing", "end record missing"}},
        {"count",
         EndRecordCountsThree,
         {"central_directory_damaged"},
         {"central directory damaged: its end record counts 3 entries, 2 central headers were "
          "found"}},
        {"unsigned",
         SecondLocalSignatureBroken,
         {"central_directory_disagrees"},
         {"central directory names 1 entry that was not found"}},
        {"scan only",
         SecondEntryNotInCentralDirectory,
         {"found_only_by_scan"},
         {"1 entry found only by the scan: no central header names it"}},
        {"resumed",
         ResumedTooEarly,
         {"repeated_stretch"},
         {"download resumed at the wrong offset: the 500 bytes from offset " +
          std::to_string(TwoStored().Build().find("docs/b.bin") + 10 + 1200) +
          " repeat those before them, read without them"}},
        // The zeros that the second entry's own size claims are its data: the
        // tail the download never wrote starts where its data ends.
        {"stopped",
         StoppedInSecondEntry,
         {"zero_tail", "central_directory_missing", "end_record_missing"},
         {StoppedTailMessage()}},
        {"text mode",
         SentAsText,
         {"line_ends_converted"},
         {"line ends converted by a transfer in text mode: a CR was put before every LF, 2 "
          "entries restored"}},
        {"cut",
         CutInSecondEntry,
         {"central_directory_missing", "end_record_missing", "file_cut"},
         {"file cut at offset " +
          std::to_string(TwoStored().Build().find("docs/b.bin") + 10 + 500) +
          ", inside entry docs/b.bin"}},
    };
    InstalledSettings install;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const fs::path archive = install.Dir().Write(std::string(c.label) + ".zip", c.bytes());
        const fs::path reportPath = install.Dir() / "report.json";
        const auto tested = RunCli({"-t", "--report", reportPath, archive});
        const json report = json::parse(ReadFile(reportPath))["archives"][0];
        EXPECT_EQ(Kinds(report["diagnosis"]), c.kinds);
        const auto listed = RunCli({"-l", archive});
        // A listing decodes nothing: damage it sees is all it can tell.
        EXPECT_EQ(listed.status, c.kinds.empty() ? 0 : 3) << listed.err;
        for (const std::string& message : c.messages) {
            for (const auto* run : {&tested, &listed})
                EXPECT_NE(run->err.find("\n  " + message + "\n"), std::string::npos) << run->err;
        }
        if (c.kinds.empty()) {
            EXPECT_EQ(listed.err, archive.native() + ": 2 entries listed\n");
        }
    }
}

}  // namespace
}  // namespace kelvaro::test
