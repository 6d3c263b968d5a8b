// What tarnwick-cli says after a save: the summary on standard error, the JSON
// report and the exit status, for one archive of each kind of damage.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>

#include "cli/archive_summary.h"
#include "cli/json_report.h"
#include "tests/analysis/installed_settings.h"
#include "tests/cli/cli_run.h"
#include "tests/support/temp_dir.h"
#include "tests/support/zip_writer.h"

namespace kelvaro::test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const std::string kText = "alpha beta gamma delta\n";
const std::string kRandom = RandomBytes(3000, 7);

ZipWriter TwoEntries() {
    return ZipWriter().Add("a.txt", kText).Add("b.bin", kRandom, 0);
}

std::string Intact() {
    return TwoEntries().Build();
}

// The stored CRC-32 of a.txt is off by one bit, in its local and central header alike.
std::string CrcPatched() {
    ZipWriter writer = TwoEntries();
    std::string bytes = writer.Build();
    const Layout& layout = writer.LastLayout();
    Put32(bytes, layout.local[0] + 14, Crc32(kText) ^ 1);
    Put32(bytes, layout.central[0] + 16, Crc32(kText) ^ 1);
    return bytes;
}

// A download cut 1000 bytes into the stored data of b.bin; no central directory.
std::string Cut() {
    ZipWriter writer = TwoEntries();
    std::string bytes = writer.Build(false);
    bytes.resize(writer.LastLayout().data[1] + 1000);
    return bytes;
}

std::string WithEncryptedEntry() {
    Entry secret;
    secret.name = "secret.txt";
    secret.data = kRandom;
    secret.method = 0;
    secret.extraFlags = 1;  // encrypted
    return ZipWriter().Add("a.txt", kText).Add(secret).Build();
}

std::string WithUnknownMethod() {
    return ZipWriter().Add("a.txt", kText).Add("odd.bin", kRandom, 99).Build();
}

// The deflate stream of a.txt begins with the reserved block type: the decoder fails at once.
std::string DamagedStream() {
    ZipWriter writer = TwoEntries();
    std::string bytes = writer.Build();
    bytes[writer.LastLayout().data[0]] = '\x07';
    return bytes;
}

// a.txt, b.bin and c.txt; the signature of b.bin's local header is broken.
std::string SecondSignatureBroken() {
    ZipWriter writer = TwoEntries();
    writer.Add("c.txt", kText, 0);
    std::string bytes = writer.Build();
    bytes[writer.LastLayout().local[1] + 1] = '\0';
    return bytes;
}

// A download cut 20 bytes into the local header of b.bin.
std::string HeaderCut() {
    ZipWriter writer = TwoEntries();
    std::string bytes = writer.Build(false);
    bytes.resize(writer.LastLayout().local[1] + 20);
    return bytes;
}

// Streamed entries without descriptors: only the central directory has their sizes.
std::string StreamedWithoutDescriptors() {
    ZipWriter writer;
    for (const char* name : {"a.txt", "b.bin", "c.txt"}) {
        Entry entry;
        entry.name = name;
        entry.data = kRandom + name;
        entry.method = name[0] == 'b' ? 0 : 8;
        entry.streamed = true;
        entry.descriptor = false;
        writer.Add(std::move(entry));
    }
    return writer.Build();
}

// As zip makes it for one empty file with a one-letter name: 100 bytes.
std::string OneEmptyFile() {
    return ZipWriter().Add("e", "", 0).Build();
}

enum class Input { Bytes, Missing, Fifo, Folder, TooSmall };

struct OutcomeCase {
    const char* label;
    Input input;
    std::function<std::string()> bytes;
    int status;
    // The summary and the lines after it, each without the archive path in front.
    std::string summary;
    // Per entry of the report: name, outcome.
    std::vector<std::pair<std::string, std::string>> entries;
    std::string error;  // the report's "error", empty when it has none
};

const OutcomeCase kCases[] = {
    {"intact",
     Input::Bytes,
     Intact,
     0,
     ": 2 entries: 2 verified\n",
     {{"a.txt", "verified"}, {"b.bin", "verified"}},
     ""},
    {"crc",
     Input::Bytes,
     CrcPatched,
     3,
     ": 2 entries: 1 verified, 1 CRC mismatch\n  a.txt: CRC mismatch\n",
     {{"a.txt", "CRC mismatch"}, {"b.bin", "verified"}},
     ""},
    {"cut",
     Input::Bytes,
     Cut,
     3,
     ": 2 entries: 1 verified, 1 cut short\n  b.bin: cut short, 1000 bytes written\n"
     "  central directory missing\n  end record missing\n"
     "  file cut at offset 1095, inside entry b.bin\n",
     {{"a.txt", "verified"}, {"b.bin", "cut short"}},
     ""},
    {"encrypted",
     Input::Bytes,
     WithEncryptedEntry,
     3,
     ": 2 entries: 1 verified, 1 encrypted\n  secret.txt: encrypted\n",
     {{"a.txt", "verified"}, {"secret.txt", "encrypted"}},
     ""},
    {"method",
     Input::Bytes,
     WithUnknownMethod,
     3,
     ": 2 entries: 1 verified, 1 unsupported method\n  odd.bin: unsupported method\n",
     {{"a.txt", "verified"}, {"odd.bin", "unsupported method"}},
     ""},
    {"damaged",
     Input::Bytes,
     DamagedStream,
     3,
     "",
     {{"a.txt", "damaged data"}, {"b.bin", "verified"}},
     ""},
    // Every entry that a central record names is accounted for.
    {"unsigned",
     Input::Bytes,
     SecondSignatureBroken,
     3,
     ": 3 entries: 2 verified, 1 not found\n  b.bin: not found\n"
     "  central directory names 1 entry that was not found\n",
     {{"a.txt", "verified"}, {"c.txt", "verified"}, {"b.bin", "not found"}},
     ""},
    {"header cut",
     Input::Bytes,
     HeaderCut,
     3,
     ": 2 entries: 1 verified, 1 cut short\n  : cut short, 0 bytes written\n"
     "  central directory missing\n  end record missing\n"
     "  file cut at offset 80, inside the local header of an entry\n",
     {{"a.txt", "verified"}, {"", "cut short"}},
     ""},
    {"streamed",
     Input::Bytes,
     StreamedWithoutDescriptors,
     0,
     ": 3 entries: 3 verified\n",
     {{"a.txt", "verified"}, {"b.bin", "verified"}, {"c.txt", "verified"}},
     ""},
    {"smallest", Input::Bytes, OneEmptyFile, 0, ": 1 entry: 1 verified\n", {{"e", "verified"}}, ""},
    {"too small",
     Input::TooSmall,
     nullptr,
     1,
     ": too small to hold an entry (29 bytes)\n",
     {},
     "too small to hold an entry (29 bytes)"},
    {"missing", Input::Missing, nullptr, 1, ": no such file\n", {}, "no such file"},
    {"fifo", Input::Fifo, nullptr, 1, ": not a regular file\n", {}, "not a regular file"},
    {"folder", Input::Folder, nullptr, 1, ": is a folder\n", {}, "is a folder"},
};

fs::path MakeInput(const InstalledSettings& install, const OutcomeCase& c) {
    const fs::path path = install.Dir() / (std::string(c.label) + ".zip");
    switch (c.input) {
        case Input::Bytes:
            install.Dir().Write(path.filename().native(), c.bytes());
            break;
        case Input::Missing:
            break;
        case Input::Fifo:
            EXPECT_EQ(mkfifo(path.c_str(), 0600), 0);
            break;
        case Input::Folder:
            fs::create_directory(path);
            break;
        case Input::TooSmall:
            install.Dir().Write(path.filename().native(), OneEmptyFile().substr(0, 29));
            break;
    }
    return path;
}

// The summary of a single archive saved straight into out: the folder
// follows the count of entries.
std::string SavedInto(const fs::path& out, const std::string& summary) {
    const std::size_t counts = std::min(summary.find(": ", 2), summary.find('\n'));
    return summary.substr(0, counts) + " saved into " + out.native() + summary.substr(counts);
}

json ReadReport(const fs::path& path) {
    return json::parse(ReadFile(path));
}

TEST(TarnwickCliReport, SummarisesReportsAndExitsByWhatBecameOfEachEntry) {
    for (const OutcomeCase& c : kCases) {
        SCOPED_TRACE(c.label);
        InstalledSettings install;
        const fs::path archive = MakeInput(install, c);
        const fs::path out = install.Dir() / "out";
        const fs::path reportPath = install.Dir() / "report.json";
        // A FIFO that were opened would wait for a writer for ever: the timeout tells.
        const auto result = RunCli({"--dest", out, "--report", reportPath, archive}, 30);
        EXPECT_EQ(result.status, c.status) << result.err;
        if (c.input == Input::Bytes) {
            if (!c.summary.empty()) {
                EXPECT_EQ(result.err, archive.native() + SavedInto(out, c.summary));
            }
        } else {
            EXPECT_EQ(result.err, "tarnwick-cli: cannot read " + archive.native() + c.summary);
        }
        // Without a report the verified entries are only counted: the summary
        // and the status stay the same.
        if (c.input == Input::Bytes) {
            const fs::path plainOut = install.Dir() / "plain";
            const auto plain = RunCli({"--dest", plainOut, archive}, 30);
            EXPECT_EQ(plain.status, c.status) << plain.err;
            if (!c.summary.empty()) {
                EXPECT_EQ(plain.err, archive.native() + SavedInto(plainOut, c.summary));
            }
        }

        const json report = ReadReport(reportPath);
        ASSERT_EQ(report["archives"].size(), 1u);
        const json& saved = report["archives"][0];
        EXPECT_EQ(saved["path"], archive.native());
        EXPECT_EQ(saved["mode"], "quick");
        EXPECT_EQ(saved.value("error", ""), c.error);
        ASSERT_EQ(saved["entries"].size(), c.entries.size());
        if (c.input != Input::Bytes) {
            EXPECT_TRUE(saved["folder"].is_null());
            continue;
        }
        const fs::path folder = saved["folder"].get<std::string>();
        EXPECT_EQ(folder, out);
        for (std::size_t i = 0; i < c.entries.size(); ++i) {
            const json& entry = saved["entries"][i];
            SCOPED_TRACE(c.entries[i].first);
            EXPECT_EQ(entry["index"], i);
            EXPECT_EQ(entry["name"], c.entries[i].first);
            EXPECT_EQ(entry["outcome"], c.entries[i].second);
            const bool written = !entry["output_path"].is_null();
            const std::string& name = c.entries[i].first;
            EXPECT_EQ(written, !name.empty() && fs::exists(folder / name));
            if (written) {
                EXPECT_EQ(entry["output_path"], (folder / c.entries[i].first).native());
                const std::string data = ReadFile(folder / c.entries[i].first);
                EXPECT_EQ(entry["bytes_written"], data.size());
                EXPECT_EQ(entry["computed_crc32"], Crc32(data));
            }
            const bool verified = c.entries[i].second == "verified";
            if (verified) {
                EXPECT_EQ(entry["stored_crc32"], entry["computed_crc32"]);
            }
            EXPECT_EQ(entry.contains("damage_offset"), c.entries[i].second == "damaged data");
        }
    }
}

// An archive the save could not read all through: the stretches are named in
// the summary and the report, and what they held may be lost.
TEST(TarnwickCliReport, NamesTheStretchesOfAnArchiveThatCouldNotBeRead) {
    cli::ArchiveResult result;
    result.path = "a.zip";
    result.saved = true;
    result.folder = "out";
    CFileHeader header;
    header.fileName = "a.txt";
    ExtractionOutcome verified;
    verified.kind = ExtractionOutcome::Kind::Verified;
    result.entries.Add(0, header, verified, result.folder);
    result.unreadable = {{0, 4096}, {9216, 9300}};
    EXPECT_EQ(result.Status(true), cli::ExitStatus::NotVerified);
    std::ostringstream summary;
    cli::WriteSaveSummary(summary, result);
    EXPECT_EQ(summary.str(),
              "a.zip: 1 entry saved into out: 1 verified\n"
              "  unreadable: bytes 0-4096 of the archive\n"
              "  unreadable: bytes 9216-9300 of the archive\n");
    const json report = json::parse(cli::ReportText({&result, 1}, RepairMode::Quick));
    EXPECT_EQ(report["archives"][0]["unreadable"],
              json::parse(R"([{"begin": 0, "end": 4096}, {"begin": 9216, "end": 9300}])"));

    result.unreadable.clear();
    EXPECT_EQ(result.Status(true), cli::ExitStatus::Success);
    EXPECT_FALSE(
        json::parse(cli::ReportText({&result, 1}, RepairMode::Quick))["archives"][0].contains(
            "unreadable"));
}

// The report is written an entry at a time into the outline of its archives:
// the text must still be the JSON a whole dump gives, indentation and all,
// and each entry keep its own values, names with quotes among them.
TEST(TarnwickCliReport, ReportWrittenEntryByEntryIsTheWholeDump) {
    cli::ArchiveResult results[3];
    results[0].path = "first.zip";
    results[0].saved = true;
    results[0].folder = "out/first";
    CFileHeader header;
    header.fileName = "dir\\\"entries\": [].txt";
    header.crc32 = 7;
    ExtractionOutcome mismatch;
    mismatch.kind = ExtractionOutcome::Kind::CrcMismatch;
    mismatch.outputPath = "out/first/dir/\"entries\": [].txt";
    mismatch.bytesWritten = 3;
    mismatch.notes = {"a note"};
    results[0].entries.Add(0, header, mismatch, results[0].folder);
    header.fileName = "b.txt";
    ExtractionOutcome verified;
    verified.kind = ExtractionOutcome::Kind::Verified;
    verified.outputPath = "out/first/b.txt";
    results[0].entries.Add(1, header, verified, results[0].folder);
    results[1].path = "missing.zip";
    results[1].problem = "no such file";
    results[2].path = "second.zip";
    results[2].saved = true;
    results[2].folder = "out/second";
    verified.outputPath = "out/second/c.txt";
    header.fileName = "c.txt";
    results[2].entries.Add(0, header, verified, results[2].folder);

    const std::string text = cli::ReportText(results, RepairMode::Quick);
    EXPECT_EQ(text, nlohmann::ordered_json::parse(text).dump(2) + "\n");
    const json report = json::parse(text);
    const json& first = report["archives"][0]["entries"];
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0]["name"], "dir\\\"entries\": [].txt");
    EXPECT_EQ(first[0]["output_path"], "out/first/dir/\"entries\": [].txt");
    EXPECT_EQ(first[0]["outcome"], "CRC mismatch");
    EXPECT_EQ(first[0]["notes"], json::array({"a note"}));
    EXPECT_EQ(first[1]["output_path"], "out/first/b.txt");
    EXPECT_EQ(report["archives"][1]["entries"], json::array());
    EXPECT_EQ(report["archives"][2]["entries"][0]["output_path"], "out/second/c.txt");
}

TEST(TarnwickCliReport, ReportsEachEntrysHeaderAndWhereTheDecoderFailed) {
    InstalledSettings install;
    const fs::path archive = install.Dir().Write("damaged.zip", DamagedStream());
    const fs::path reportPath = install.Dir() / "report.json";
    const auto result = RunCli(
        {"--mode", "advance", "--dest", install.Dir() / "out", "--report", reportPath, archive});
    EXPECT_EQ(result.status, 3) << result.err;
    EXPECT_NE(result.err.find("\n  a.txt: damaged data at compressed byte "), std::string::npos)
        << result.err;

    const json saved = ReadReport(reportPath)["archives"][0];
    EXPECT_EQ(saved["mode"], "advance");
    const json& damaged = saved["entries"][0];
    EXPECT_EQ(damaged["method"], 8);
    EXPECT_EQ(damaged["uncompressed_size"], kText.size());
    EXPECT_EQ(damaged["compressed_size"], RawDeflate(kText).size());
    EXPECT_EQ(damaged["stored_crc32"], Crc32(kText));
    EXPECT_LE(damaged["damage_offset"].get<std::uint64_t>(), RawDeflate(kText).size());
    const json& stored = saved["entries"][1];
    EXPECT_EQ(stored["method"], 0);
    EXPECT_EQ(stored["compressed_size"], kRandom.size());
    EXPECT_EQ(stored["bytes_written"], kRandom.size());
    EXPECT_EQ(stored["stored_crc32"], Crc32(kRandom));
    EXPECT_FALSE(stored.contains("detail"));
}

// The exit status of a run is the gravest of its archives': a missing archive
// outweighs an entry that is wrong, which outweighs success.
TEST(TarnwickCliReport, TheGravestArchiveDecidesTheExitStatus) {
    struct Run {
        std::vector<const char*> archives;
        int status;
    };
    const Run runs[] = {
        {{"intact.zip", "intact2.zip"}, 0}, {{"intact.zip", "crc.zip"}, 3},
        {{"crc.zip", "missing.zip"}, 1},    {{"missing.zip", "crc.zip"}, 1},
        {{"empty.zip", "intact.zip"}, 1},
    };
    InstalledSettings install;
    install.Dir().Write("intact.zip", Intact());
    install.Dir().Write("intact2.zip", Intact());
    install.Dir().Write("crc.zip", CrcPatched());
    // Long enough to be scanned, with nothing in it.
    install.Dir().Write("empty.zip", std::string(300, 'P'));
    for (const Run& run : runs) {
        std::vector<std::string> arguments = {"--dest", install.Dir() / "out"};
        for (const char* name : run.archives) arguments.push_back(install.Dir() / name);
        const auto result = RunCli(arguments);
        EXPECT_EQ(result.status, run.status) << run.archives[0] << " " << run.archives[1] << "\n"
                                             << result.err;
    }
}

TEST(TarnwickCliReport, AnArchiveThatYieldsNothingSaysSo) {
    InstalledSettings install;
    const fs::path archive = install.Dir().Write("empty.zip", std::string(300, 'P'));
    const fs::path reportPath = install.Dir() / "report.json";
    const auto result = RunCli({"--dest", install.Dir() / "out", "--report", reportPath, archive});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, archive.native() + SavedInto(install.Dir() / "out", ": 0 entries\n"));
    const json saved = ReadReport(reportPath)["archives"][0];
    EXPECT_FALSE(saved["folder"].is_null());
    EXPECT_TRUE(saved["entries"].empty());
}

// Two names that map to one path keep a file each, and the report names the
// one each went to. The report takes the place of an earlier one only when
// complete, replacing a link there rather than writing through it.
TEST(TarnwickCliReport, NamesTheFileEachEntryWentToAndReplacesTheEarlierReportWhole) {
    InstalledSettings install;
    const fs::path archive = install.Dir().Write(
        "ctl.zip", ZipWriter().Add("ctl\x01.txt", "first").Add("ctl\x02.txt", "second").Build());
    const fs::path elsewhere = install.Dir().Write("elsewhere.json", "not a report");
    const fs::path reportPath = install.Dir() / "report.json";
    fs::create_symlink(elsewhere, reportPath);
    const auto result = RunCli({"--dest", install.Dir() / "out", "--report", reportPath, archive});
    EXPECT_EQ(result.status, 0) << result.err;

    const json saved = ReadReport(reportPath)["archives"][0];
    const fs::path folder = saved["folder"].get<std::string>();
    EXPECT_EQ(saved["entries"][0]["output_path"], (folder / "ctl_.txt").native());
    EXPECT_EQ(saved["entries"][1]["output_path"], (folder / "ctl_ (2).txt").native());
    EXPECT_EQ(ReadFile(folder / "ctl_ (2).txt"), "second");
    EXPECT_FALSE(fs::is_symlink(reportPath));
    EXPECT_EQ(ReadFile(elsewhere), "not a report");
    for (const auto& item : fs::recursive_directory_iterator(install.Dir().Path()))
        EXPECT_EQ(item.path().native().find(".tarnwick-partial"), std::string::npos) << item;
}

}  // namespace
}  // namespace kelvaro::test
