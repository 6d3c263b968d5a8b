/*
 * Runs the worker over real files in a private installation and checks what it tells the host,
 * what it logs and what it leaves open. A test writes its archive, puts the path in
 * SourceFileList, which outlives the test and so is cleared first, and calls Run with a host whose
 * archiveNumber, counted from 1, picks the path. Run gives 1 when it reaches its end, even for a
 * missing or locked file, and 0 when it was stopped. Stops and pauses are asked for inside the
 * host's callbacks, so they fall at a known bar value or row.
 */
#include "analysis/analysis_worker.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <future>
#include <optional>
#include <thread>

#include "analysis/archive_facades.h"
#include "analysis/run_state.h"
#include "platform/file.h"
#include "tests/analysis/installed_settings.h"
#include "tests/analysis/scripted_analysis_host.h"
#include "tests/analysis/watchdog.h"
#include "tests/engine/storage/failing_medium.h"
#include "tests/support/encoded_name.h"
#include "tests/support/split_sets.h"
#include "tests/support/zip_writer.h"

namespace kelvaro {
namespace {

namespace fs = std::filesystem;
using test::ScriptedAnalysisHost;
using test::ZipWriter;

// Expected messages have the form the host records, caption and text joined by "|". The blanks in
// front belong to the caption and differ between the texts.
constexpr const char* kCorrupted =
    "  Kelvaro|File is highly corrupted or version not supported.Recovery not possible.";
constexpr const char* kAlreadyOpen = " Kelvaro|File is already open ,Please close the file";
constexpr const char* kNotRegular = "  Kelvaro|File cannot be read, it is not a regular file";

// Every name is closed by ";", the last one too, so no rows give "" and the number of ";" is the
// number of rows.
std::string Names(const std::vector<EntryRow>& rows) {
    std::string names;
    for (const auto& row : rows) names += row.name + ";";
    return names;
}

// The preview's filter reads the file name alone, as the archive stores it
// ("/") or as the engine hands it out ("\\").
TEST(AnalysisWorker, ListsAFileNameUnlessItsLastUpperCaseKFollowsItsLastP) {
    // A missing letter counts as lying before any position: "Kite.txt" has a K and no P and is
    // hidden, "a.txt" has neither and is listed. In "PARK" the K at 3 follows the P at 0, in
    // "KEEP" the P at 3 follows the K at 0. The P of "dirP/Kite.txt" is in the folder and does not
    // help. An empty path is hidden, though "dir\\", whose file name is empty, is listed.
    const struct {
        const char* name;
        bool listed;
    } cases[] = {
        {"", false},           {"a.txt", true},         {"PK.txt", false},
        {"KP.txt", true},      {"PARK", false},         {"KEEP", true},
        {"Kite.txt", false},   {"Pack.txt", true},      {"dir\\PK\\a.txt", true},
        {"dir/PK/a.txt", true}, {"dirP/Kite.txt", false}, {"dir\\", true},
    };
    for (const auto& c : cases) EXPECT_EQ(IsListed(c.name), c.listed) << c.name;
}

// What stands at an archive's path besides a file of its bytes.
enum class Node { File, Missing, Fifo, Folder };

struct ArchiveCase {
    const char* file;
    std::string bytes;
    Node node;
    bool locked;
    const char* names;  // the rows listed, or nullptr when the open is never reached
    const char* message;
    // Stays 0 when the file is turned down before the scan.
    int finalBar;
};

// Returns void because ASSERT_EQ needs that; a failed mkfifo leaves only this function, and the
// calling test goes on.
void MakeNode(const ArchiveCase& c, const test::TempDir& dir) {
    const fs::path path = dir / c.file;
    switch (c.node) {
        case Node::File:
            dir.Write(c.file, c.bytes);
            break;
        case Node::Missing:
            break;
        case Node::Fifo:
            ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
            break;
        case Node::Folder:
            fs::create_directory(path);
            break;
    }
}

// A medium that fails under the first local headers: the rest is listed.
TEST(AnalysisWorker, ListsWhatLiesOutsideAStretchItCannotRead) {
    test::InstalledSettings settings;
    ZipWriter writer;
    // With its 30-byte header and 2-byte name each entry takes 1532 bytes, so f0 to f2 begin at 0,
    // 1532 and 3064, inside the failing 4096 bytes, and f3 begins at 4596, behind them.
    for (std::uint32_t i = 0; i < 9; ++i) {
        writer.Add("f" + std::to_string(i), test::RandomBytes(1500, i), 0);
    }
    SourceFileList().Clear();
    SourceFileList().Append(settings.Dir().Write("bad.zip", writer.Build()));
    SetRepairMode(RepairMode::Quick);
    CZipArchive archive;
    ScriptedAnalysisHost host;
    host.archiveNumber = 1;
    WorkerControl control;
    test::FailReadsIn(0, 4096);
    EXPECT_EQ(AnalysisWorker(host, control, archive).Run(), 1);
    // The failing range is not tied to the worker or the archive, so it is lifted before the test
    // ends. The check above is an EXPECT, not an ASSERT, so that this line is reached even when it
    // fails.
    test::FailReadsIn(0, 0);
    EXPECT_EQ(Names(host.rows), "f3;f4;f5;f6;f7;f8;");
    EXPECT_TRUE(host.messages.empty());
}

// A split set chosen by any part is listed as one archive; the log names its
// parts, a missing one as missing.
TEST(AnalysisWorker, ListsASplitSetAsOneArchiveAndLogsItsParts) {
    test::InstalledSettings settings;
    const auto parts = test::MakeSplitSet(settings.Dir() / "set", test::SetMaker::ZipSplit);
    // The part removed is set.z02, and the part chosen is set.z01, not the .zip file the log names
    // last.
    fs::remove(parts[1]);
    SourceFileList().Clear();
    SourceFileList().Append(parts.front());
    SetRepairMode(RepairMode::Quick);
    CZipArchive archive;
    ScriptedAnalysisHost host;
    host.archiveNumber = 1;
    WorkerControl control;
    EXPECT_EQ(AnalysisWorker(host, control, archive).Run(), 1);
    EXPECT_EQ(Names(host.rows), "noise.bin;small.bin;");
    EXPECT_NE(settings.Log().find("Parts       :      set.z01, set.z02 (missing), set.zip\r\n"),
              std::string::npos)
        << settings.Log();
}

TEST(AnalysisWorker, AnalysesEachArchiveOfARunAsThePreviewShowsIt) {
    test::InstalledSettings settings;
    const std::string intact = ZipWriter()
                                   .Add("a.txt", "alpha")
                                   .Add("dir/Pack.txt", "listed: P after any K")
                                   .Add("Kit.txt", "not listed: K without P")
                                   .Add("KEEP_PACK.DAT", "not listed: last K after last P")
                                   .Add("REPORT.TXT", "listed")
                                   .Build();
    // Each of the four P matches only the first byte of the signature, so the scan has to walk to
    // offset 4.
    const std::string damaged =
        "PPPP" + ZipWriter().Add("x/y.bin", test::RandomBytes(4000, 7)).Build(false);
    // A self-extractor's program, or a first sector overwritten: bytes of
    // which most match no byte of the signature.
    const std::string prefix = test::RandomBytes(5000, 11);
    // A signature that turned up by chance in the random bytes would end the scan before offset
    // 5000, and the case would test something else.
    ASSERT_EQ(prefix.find("PK\x03\x04"), std::string::npos);
    const std::string prefixed = prefix + ZipWriter().Add("behind.txt", "found").Build();
    const std::string noSignature = test::RandomBytes(3000, 12);
    ASSERT_EQ(noSignature.find("PK\x03\x04"), std::string::npos);
    // Shares "PK" with the local header's signature and differs from the third byte on, so it must
    // not count as a match.
    const std::string endRecordFirst = "PK\x05\x06" + std::string(120, 'Z');
    // The order counts: case k is archive number k + 1, and its log lines follow those of the
    // cases before it. The 29 bytes of small.zip begin with a full signature but are one short of
    // a local header's fixed part.
    const ArchiveCase cases[] = {
        {"intact.zip", intact, Node::File, false, "a.txt;dir\\Pack.txt;REPORT.TXT;", nullptr, 99},
        {"damaged.zip", damaged, Node::File, false, "x\\y.bin;", nullptr, 99},
        {"prefixed.zip", prefixed, Node::File, false, "behind.txt;", nullptr, 99},
        {"missing.zip", "", Node::Missing, false, nullptr, nullptr, 0},
        // zip's archive of one empty file is 100 bytes; a file that cannot
        // hold one local header is passed over without a word.
        {"smallest.zip", ZipWriter().Add("e", "", 0).Build(), Node::File, false, "e;", nullptr, 99},
        {"small.zip", intact.substr(0, 29), Node::File, false, nullptr, nullptr, 0},
        // The scan runs off the end: the user is told, and the bar ends as after any scan.
        {"no-signature.zip", noSignature, Node::File, false, nullptr, kCorrupted, 99},
        {"zeros.zip", std::string(300, '\0'), Node::File, false, nullptr, kCorrupted, 99},
        {"end-record-first.zip", endRecordFirst, Node::File, false, nullptr, kCorrupted, 99},
        {"only-partial.zip", std::string(300, 'P'), Node::File, false, nullptr, kCorrupted, 99},
        {"locked.zip", intact, Node::File, true, nullptr, kAlreadyOpen, 0},
        {"fifo.zip", "", Node::Fifo, false, nullptr, kNotRegular, 0},
        {"folder.zip", "", Node::Folder, false, nullptr, kNotRegular, 0},
    };

    SourceFileList().Clear();
    for (const auto& c : cases) {
        MakeNode(c, settings.Dir());
        SourceFileList().Append(settings.Dir() / c.file);
    }
    // One archive object serves all cases, so a run that left it open would disturb the next.
    CZipArchive archive;
    std::string expectedLog;
    // Opening a FIFO for reading can block for as long as nobody writes to it, so a worker that
    // tried would hang the test instead of failing it.
    const test::Watchdog watchdog("the analyses, one of a FIFO");
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        const ArchiveCase& c = cases[k];
        SCOPED_TRACE(c.file);
        // Declared outside the if so that the lock lasts until Run has returned.
        std::optional<platform::File> otherProcess;
        if (c.locked) {
            otherProcess = platform::File::OpenForReading(settings.Dir() / c.file);
            ASSERT_TRUE(otherProcess->TryLockExclusive());
        }
        ScriptedAnalysisHost host;
        host.archiveNumber = static_cast<int>(k + 1);
        // The expected names leave these two out even where the archive is never opened, so the
        // worker has to clear old rows in every case.
        host.rows.resize(2);  // left over from the archive shown before
        WorkerControl control;
        EXPECT_EQ(AnalysisWorker(host, control, archive).Run(), 1);
        EXPECT_TRUE(host.finished);
        EXPECT_EQ(Names(host.rows), c.names ? c.names : "");
        EXPECT_EQ(host.messages,
                  c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{});
        EXPECT_EQ(host.bar, c.finalBar);
        EXPECT_EQ(archive.EntryCount(), 0u) << "the archive is closed";
        // The number and path are logged for every archive, missing ones included; the count
        // follows only where the open was reached.
        expectedLog += "File Number :      " + std::to_string(k + 1) +
                       "\r\nFile Name   :      " + (settings.Dir() / c.file).native() + "\r\n";
        if (c.names) {
            // Hidden entries are not counted: intact.zip holds five entries and gives 3.
            const auto listed =
                static_cast<int>(std::count(c.names, c.names + std::strlen(c.names), ';'));
            expectedLog +=
                "Number Of Files Extracted  :      " + std::to_string(listed) + "\r\n\r\n\r\n";
            EXPECT_EQ(host.listedCount, listed ? listed : -1);
        }
    }
    EXPECT_EQ(settings.Log(), expectedLog);
}

TEST(AnalysisWorker, FillsEveryColumnAndEndsTheBarAt100BeforeTheClosingReport) {
    test::InstalledSettings settings;
    settings.Dir().Write("a.zip", ZipWriter().Add("a.txt", "aaaaaaaaaa").Build());
    SourceFileList().Clear();
    SourceFileList().Append(settings.Dir() / "a.zip");
    // The archive number keeps its default of 1, the only path in the list.
    ScriptedAnalysisHost host;
    WorkerControl control;
    CZipArchive archive;
    AnalysisWorker(host, control, archive).Run();
    ASSERT_EQ(host.rows.size(), 1u);
    // Columns 2 and 3, the compressed size and the ratio, are compared with themselves because
    // they depend on how well the data was compressed; this pins the other four.
    EXPECT_EQ(host.rows[0].Texts(),
              (std::array<std::string, 6>{"a.txt", "10   Bytes", host.rows[0].Text(2),
                                          host.rows[0].Text(3), "05 Mar 2012, 14:03:12",
                                          std::to_string(test::Crc32("aaaaaaaaaa"))}));
    // Guards the index below, which would wrap around with fewer than two positions. The bar ends
    // by going back from 100 to 99.
    ASSERT_GE(host.barPositions.size(), 2u);
    EXPECT_EQ(host.barPositions[host.barPositions.size() - 2], 100) << "the last entry";
    EXPECT_EQ(host.barPositions.back(), 99) << "the closing report";
}

// Names that differ in the archive but come out as one path are listed as
// the save will write them; a name given twice is one file, replaced. Each
// archive holds one kind of clash, so that no other tells the listing to look.
TEST(AnalysisWorker, ListsTheNumberedNameOfAnEntryThatWouldReplaceAnother) {
    // Both control bytes are mended to "_", so the second file would be written over the first and
    // is listed as "ctl_ (2).txt", while the first keeps its stored name. "dir//plain.txt" mends
    // to "dir/plain.txt" and gets its number too, but the doubled separator stays visible in the
    // row.
    const struct {
        const char* clash;
        std::string archive;
        std::string listed;
    } cases[] = {
        {"control bytes mended alike",
         ZipWriter().Add("sub/ctl\x01.txt", "first").Add("sub/ctl\x02.txt", "second").Build(),
         "sub\\ctl\x01.txt;sub\\ctl_ (2).txt;"},
        {"one name twice", ZipWriter().Add("same.txt", "old").Add("same.txt", "new").Build(),
         "same.txt;same.txt;"},
        {"a plain name and one mended into it",
         ZipWriter().Add("dir/plain.txt", "as it stands").Add("dir//plain.txt", "mended").Build(),
         "dir\\plain.txt;dir\\\\plain (2).txt;"},
    };
    test::InstalledSettings settings;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.clash);
        settings.Dir().Write("clash.zip", c.archive);
        SourceFileList().Clear();
        SourceFileList().Append(settings.Dir() / "clash.zip");
        ScriptedAnalysisHost host;
        WorkerControl control;
        CZipArchive archive;
        AnalysisWorker(host, control, archive).Run();
        EXPECT_EQ(Names(host.rows), c.listed);
    }
}

TEST(AnalysisWorker, ListsLegacyNamesInTheCodePageTheirArchiveTellsWithoutASetting) {
    test::InstalledSettings settings;
    // In CP932 the second byte of 表 is 0x5C, the code of the backslash. A path split or converted
    // before decoding would break inside that character.
    settings.Dir().Write("japanese.zip", ZipWriter()
                                             .Add(test::Encoded("表だよ/一覧表.txt", "CP932"), "list")
                                             .Add(test::Encoded("資料.xls", "CP932"), "sheet")
                                             .Build());
    SourceFileList().Clear();
    SourceFileList().Append(settings.Dir() / "japanese.zip");
    ScriptedAnalysisHost host;
    WorkerControl control;
    AnalysisWorker(host, control, AnalysisFacade()).Run();
    EXPECT_EQ(Names(host.rows), "表だよ\\一覧表.txt;資料.xls;");
}

// An archive whose first bytes only partly match the signature, so the scan walks.
std::string ArchiveAfterPartialMatches(std::size_t entries) {
    ZipWriter writer;
    for (std::size_t i = 0; i < entries; ++i)
        writer.Add("e" + std::to_string(i) + ".txt", test::RandomBytes(200, 3), 0);
    // The last P stands right before the "PK" of the first header, so the scan must find the
    // signature in "PPK" and not step over its P. With three entries the file has about 5900
    // bytes, and the scan passes 1 percent near byte 60, long before the match at 5000.
    return std::string(5000, 'P') + writer.Build();
}

class AnalysisStop : public ::testing::Test {
  protected:
    // The list takes the path before the file exists; each test writes a.zip before it runs the
    // worker.
    void SetUp() override {
        SourceFileList().Clear();
        SourceFileList().Append(settings_.Dir() / "a.zip");
    }
    // Runs the worker and checks the traces of a stop. The bar value comes by reference because a
    // hook may set it only during Run; a copy would still hold the value from before the call.
    void Expect(const int& barAtStop, const char* phase) {
        SCOPED_TRACE(phase);
        EXPECT_EQ(AnalysisWorker(host_, control_, archive_).Run(), 0);
        EXPECT_FALSE(host_.finished);
        EXPECT_EQ(host_.bar, barAtStop) << "nothing moves after the stop";
        EXPECT_EQ(archive_.EntryCount(), 0u);
        EXPECT_EQ(settings_.Log().find("Number Of Files"), std::string::npos);
    }

    // Declared first, so the installation is there before the other members and goes after them.
    test::InstalledSettings settings_;
    ScriptedAnalysisHost host_;
    WorkerControl control_;
    CZipArchive archive_;
};

TEST_F(AnalysisStop, DuringTheSignatureScan) {
    settings_.Dir().Write("a.zip", ArchiveAfterPartialMatches(3));
    // The hook runs inside SetProgress, on the worker's own thread and after the bar was stored,
    // so the stop is in place before the worker takes its next step.
    host_.onProgress = [&](int percent) {
        if (percent == 1) control_.RequestStop();
    };
    Expect(1, "scan");
    EXPECT_TRUE(host_.rows.empty());
}

TEST_F(AnalysisStop, InsideTheOpenOfTheArchive) {
    // The signature stands at offset 0, so the scan is over at once and a bar value of 20 or more
    // comes from the open.
    settings_.Dir().Write("a.zip", ZipWriter().Add("big.bin", test::RandomBytes(50000, 1)).Build());
    int barAtStop = -1;
    host_.onProgress = [&](int percent) {
        // Keeps only the first such value; a later one would move the bar away from it and fail
        // the check. If none came, no stop would be asked for and Run would return 1.
        if (percent >= 20 && barAtStop < 0) {
            barAtStop = percent;
            control_.RequestStop();
        }
    };
    Expect(barAtStop, "open");
    EXPECT_TRUE(host_.rows.empty());
}

TEST_F(AnalysisStop, BeforeAnEntryKeepsTheRowsListedSoFar) {
    // Has to exceed one batch of 4096 rows, or there would be no entry left to stop before. No
    // name holds a K or P, so all 4200 would be listed.
    settings_.Dir().Write("a.zip", ArchiveAfterPartialMatches(4200));
    struct StopAtFirstBatch : ScriptedAnalysisHost {
        WorkerControl* control = nullptr;
        void AppendRows(int first, const ListedEntries& batch) override {
            // The base class goes first so that the batch is recorded before the stop is asked
            // for.
            ScriptedAnalysisHost::AppendRows(first, batch);
            control->RequestStop();
        }
    } host;
    host.control = &control_;
    // Expect runs the fixture's own host_, so its checks are repeated here for this one.
    EXPECT_EQ(AnalysisWorker(host, control_, archive_).Run(), 0);
    EXPECT_FALSE(host.finished);
    EXPECT_EQ(host.rows.size(), 4096u) << "one batch, then the stop before the next entry";
    EXPECT_EQ(host.listedCount, 4096);
    EXPECT_EQ(archive_.EntryCount(), 0u);
}

TEST(AnalysisPause, HoldsTheWorkerUntilResumed) {
    test::InstalledSettings settings;
    settings.Dir().Write("a.zip", ArchiveAfterPartialMatches(3));
    SourceFileList().Clear();
    SourceFileList().Append(settings.Dir() / "a.zip");
    ScriptedAnalysisHost host;
    WorkerControl control;
    CZipArchive archive;
    std::promise<void> paused;
    // Runs on the worker's thread. A promise can be set only once, so this relies on the bar
    // showing 1 a single time.
    host.onProgress = [&](int percent) {
        if (percent == 1) {
            control.Pause();
            paused.set_value();
        }
    };
    std::thread worker([&] { AnalysisWorker(host, control, archive).Run(); });
    paused.get_future().wait();
    // The event for 1 percent was recorded before the hook ran, so it is already in this count.
    const std::size_t eventsWhenPaused = host.EventCount();
    // A worker that ignored the pause would scan thousands of positions meanwhile.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(host.EventCount(), eventsWhenPaused);
    control.Resume();
    // The host's fields other than its events have no lock; they may be read only after the join.
    worker.join();
    EXPECT_TRUE(host.finished);
    EXPECT_EQ(host.rows.size(), 3u);
}

// A regular file the user may not read is not "already open": that text would
// send the user looking for a program that does not exist.
TEST(AnalysisWorker, AFileThatCannotBeOpenedIsNamedForWhatHappened) {
    // The first two texts end in the system's own words for the error. EISDIR and ENXIO, which
    // folders and special files give, share the text a run shows for them.
    EXPECT_EQ(OpenFailureText(EACCES), "File cannot be read, Permission denied");
    EXPECT_EQ(OpenFailureText(EIO), "File cannot be read, Input/output error");
    EXPECT_EQ(OpenFailureText(EISDIR), "File cannot be read, it is not a regular file");
    EXPECT_EQ(OpenFailureText(ENXIO), "File cannot be read, it is not a regular file");
}

TEST(ReportAnalysisProgress, NeverGoesBackAndCreepsEvery2000ReportsBehind) {
    ScriptedAnalysisHost host;
    WorkerControl control;
    CZipArchive archive;
    AnalysisWorker worker(host, control, archive);
    worker.ReportAnalysisProgress(50, 100);
    EXPECT_EQ(host.bar, 50);
    // The counter lives for the whole run: wait for its first creep, then count.
    int reports = 0;
    while (host.bar == 50 && reports++ < 2000) worker.ReportAnalysisProgress(10, 100);
    ASSERT_EQ(host.bar, 51);
    // These are 1999 reports and must not move the bar; the 2000th, below, does.
    for (int i = 1; i < 2000; ++i) worker.ReportAnalysisProgress(10, 100);
    EXPECT_EQ(host.bar, 51);
    worker.ReportAnalysisProgress(10, 100);
    EXPECT_EQ(host.bar, 52);
    // A full report stops at 99; 100 is shown only while entries are listed.
    worker.ReportAnalysisProgress(100, 100);
    EXPECT_EQ(host.bar, 99);
}

}  // namespace
}  // namespace kelvaro
