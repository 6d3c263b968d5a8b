/*
 * Runs saves over small archives written to a temporary folder, then compares what reached the
 * host, what lies under the destination and what the log says. The host double turns calls into an
 * ordered list of text events and offers hooks that run inside those calls, which is how tests
 * look at the disk or request a stop in mid-save. The fixture's clock stands still, so the folder
 * names, numbered suffix included, can be worked out beforehand. Saves of all archives depend on
 * process-wide state: the source file list and the total count are set before the request is
 * built, and the repair mode where a test needs one.
 */
#include "saving/save_worker.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <set>

#include "analysis/run_state.h"
#include "engine/extraction/run_ahead_extraction.h"
#include "platform/local_time.h"
#include "saving/destination_folder.h"
#include "tests/analysis/installed_settings.h"
#include "tests/analysis/watchdog.h"
#include "tests/engine/storage/failing_medium.h"
#include "tests/saving/support/damaged_archive.h"
#include "tests/support/zip_writer.h"

namespace kelvaro {
namespace {

namespace fs = std::filesystem;
using test::ZipWriter;

// Events start with a fixed word and a space, so tests pick them by prefix and cut the value off
// by length. Entries told and unreadable ranges go into lists of their own and raise no event, so
// counts of events are not changed by them.
struct ScriptedSaveHost : SaveHost {
    std::vector<std::string> events;  // "current 25", "overall 25", "number 2", ...
    // Starts outside the percent range, so that a first report of 0 counts as a change and passes
    // the check in the setter.
    int current = -1;
    int overall = -1;
    bool done = false;
    // Runs after the event has been appended, so a hook that reads the size of events counts the
    // event it was called for.
    std::function<void(const std::string&)> onEvent;
    std::vector<std::string> saved;  // the entries told, by name
    std::vector<ByteRange> unreadable;
    // Runs on the thread that tells the entry, before the save goes on, so a stop requested here
    // is already set when EntrySaved returns.
    std::function<void()> onSaved;

    void Record(std::string event) {
        events.push_back(event);
        if (onEvent) onEvent(event);
    }
    void SetCurrentProgress(int percent) override {
        EXPECT_NE(percent, current) << "only changes reach the host";
        current = percent;
        Record("current " + std::to_string(percent));
    }
    void SetOverallProgress(int percent) override {
        EXPECT_NE(percent, overall) << "only changes reach the host";
        overall = percent;
        Record("overall " + std::to_string(percent));
    }
    void ShowArchive(const fs::path& archive) override {
        Record("archive " + archive.filename().native());
    }
    void ShowArchiveNumber(int number) override { Record("number " + std::to_string(number)); }
    void ShowArchiveCount(int count) override { Record("count " + std::to_string(count)); }
    void ShowDestinationFolder(const fs::path& folder) override {
        Record("folder " + folder.native());
    }
    void EntrySaved(std::size_t, const CFileHeader& entry, const ExtractionOutcome&) override {
        saved.push_back(entry.fileName);
        if (onSaved) onSaved();
    }
    // Adds to what earlier calls left, so a test that runs more than one save takes a new host for
    // each.
    void ArchiveUnreadable(std::span<const ByteRange> ranges) override {
        unreadable.insert(unreadable.end(), ranges.begin(), ranges.end());
    }
    void SavingDone() override {
        done = true;
        Record("done");
    }
    std::vector<std::string> EventsStartingWith(const std::string& prefix) const {
        std::vector<std::string> matching;
        for (const auto& event : events)
            if (event.starts_with(prefix)) matching.push_back(event);
        return matching;
    }
};

// The heading stands once, before the first archive's folder. Tests that compare the whole log
// append to it one line break and path per archive, so an unexpected extra line fails them too.
const std::string kStep3Block =
    "\r\n\r\n*************************** Step 3 :- Files Saving********************************"
    "\r\n\r\nDestination Files Path :\r\n________________________\r\n\r\n";

// The destination is a subfolder of the settings folder, apart from the archives, so that listing
// it shows nothing but what a save made or a test put there.
class SaveWorkerTest : public ::testing::Test {
  protected:
    void SetUp() override { fs::create_directory(Destination()); }
    fs::path Destination() const { return settings_.Dir() / "out"; }
    fs::path Archive(const std::string& name, const std::string& bytes) {
        return settings_.Dir().Write(name, bytes);
    }
    // Every archive of the run is saved within the same second.
    int Run(SaveRequest request) {
        // A new worker serves each call, while the host, the stop control and the archive object
        // belong to the fixture and keep their state between calls.
        return SaveWorker(host_, control_, std::move(request), archive_, [] { return kOneSecond; })
            .Run();
    }
    // The folder of that second, followed by " (number)" from the second on.
    fs::path Folder(int number = 1) const {
        // The name comes from the same functions and the same second as the save's clock, through
        // local time, so the expectation holds in whatever time zone the tests run.
        const fs::path first =
            DestinationFolderName(Destination(), platform::ToLocalTime(kOneSecond));
        return number == 1 ? first : fs::path(first.native() + " (" + std::to_string(number) + ")");
    }
    // The folders made under the destination.
    std::set<fs::path> SavedFolders() const {
        // A set, because directory iteration has no defined order. It takes in files as well as
        // folders, so a stray file in the destination would fail the comparison.
        std::set<fs::path> folders;
        for (const auto& item : fs::directory_iterator(Destination())) folders.insert(item);
        return folders;
    }

    static constexpr std::time_t kOneSecond = 1331000000;

    // Declared first, so it is constructed before the archive object and destroyed after it.
    test::InstalledSettings settings_;
    ScriptedSaveHost host_;
    SaveControl control_;
    CZipArchive archive_;
};

TEST_F(SaveWorkerTest, SavesAllArchivesOfARunAndPassesOverWhatHoldsNothing) {
    const auto intact = Archive(
        "intact.zip",
        ZipWriter().Add("a.txt", "alpha").Add("dir/Kit.txt", "saved though not listed").Build());
    const auto damaged = Archive(
        "damaged.zip", "junk" + ZipWriter().Add("b.txt", test::RandomBytes(5000, 2)).Build(false));
    // A ZIP local file header has 30 fixed bytes, so 29 bytes cannot hold even one.
    const auto small = Archive("small.zip", std::string(29, 'P'));
    // Long enough for a header, but without the letters PK that start a ZIP signature.
    const auto noSignature = Archive("none.zip", std::string(300, 'Q'));
    SourceFileList().Clear();
    for (const auto& path : {intact, damaged, small, noSignature}) SourceFileList().Append(path);
    SetTotalFileCount(4);

    // The result is 1 although two of the four archives yield no file: an archive with nothing to
    // save does not end the run.
    EXPECT_EQ(Run(SaveRequest::ForAllArchives(Destination())), 1);
    EXPECT_TRUE(host_.done);
    // Each archive gets a folder of its own, although all are saved within one second.
    EXPECT_EQ(SavedFolders(), (std::set<fs::path>{Folder(1), Folder(2), Folder(3), Folder(4)}));
    EXPECT_TRUE(Folder().filename().native().starts_with("QX_Recovered_Zip  "));
    EXPECT_EQ(test::ReadFile(Folder(1) / "a.txt"), "alpha");
    EXPECT_EQ(test::ReadFile(Folder(1) / "dir" / "Kit.txt"), "saved though not listed");
    EXPECT_EQ(test::ReadFile(Folder(2) / "b.txt"), test::RandomBytes(5000, 2));
    EXPECT_FALSE(fs::exists(Folder(1) / "b.txt"));
    // With four archives, each is worth 25. The third, too small one moves nothing, so 75 never
    // shows, and the fourth brings the bar straight from 50 to 100.
    EXPECT_EQ(host_.EventsStartingWith("overall"),
              (std::vector<std::string>{"overall 0", "overall 25", "overall 50", "overall 100"}))
        << "moved after each archive, not by the small one";
    EXPECT_EQ(host_.EventsStartingWith("number"),
              (std::vector<std::string>{"number 1", "number 2", "number 3", "number 4"}));
    EXPECT_EQ(host_.EventsStartingWith("count"), std::vector<std::string>{"count 4"});
    std::string expectedLog = kStep3Block;
    // The archives that yield nothing still have their folder made and logged, with no further
    // line about them.
    for (int i = 1; i <= 4; ++i) expectedLog += "\r\n" + Folder(i).native();
    EXPECT_EQ(settings_.Log(), expectedLog);
}

// Both the plain name and the one ending in (2) are taken, so the save has to go on to (3). A
// folder counts as the archive's own only when the save itself created it.
TEST_F(SaveWorkerTest, NeverWritesIntoAFolderThatStoodThereBefore) {
    // Planted by someone else in a shared destination: a folder with a file,
    // and a link to another folder under the next name.
    fs::create_directory(Folder(1));
    settings_.Dir().Write("out/" + Folder(1).filename().native() + "/a.txt", "planted");
    fs::create_directory(settings_.Dir() / "elsewhere");
    // A check that follows links would see an existing, empty folder here, and the entry would
    // land outside the destination.
    fs::create_directory_symlink(settings_.Dir() / "elsewhere", Folder(2));
    const auto archive = Archive("a.zip", ZipWriter().Add("a.txt", "alpha").Build());
    // The request names its archive directly, so this test leaves the source file list alone.
    EXPECT_EQ(Run(SaveRequest{SaveMode::Current, Destination(), {archive}, 1}), 1);
    EXPECT_EQ(test::ReadFile(Folder(1) / "a.txt"), "planted");
    EXPECT_TRUE(fs::is_empty(settings_.Dir() / "elsewhere"));
    EXPECT_EQ(test::ReadFile(Folder(3) / "a.txt"), "alpha");
    EXPECT_EQ(host_.EventsStartingWith("folder"),
              std::vector<std::string>{"folder " + Folder(3).native()});
    EXPECT_EQ(settings_.Log(), kStep3Block + "\r\n" + Folder(3).native());
}

TEST_F(SaveWorkerTest, LogsEachEntryThatWasNotRecoveredWholeAfterItsArchive) {
    const auto crc = Archive("crc.zip", test::ArchiveWithCrcMismatch());
    const auto cut = Archive("cut.zip", test::ArchiveCutInsideItsLastEntry());
    const auto intact = Archive("intact.zip", ZipWriter().Add("a.txt", "alpha").Build());
    // The central directory names an entry whose local header Quick Repair
    // cannot see, and the file ends inside the next local header.
    ZipWriter writer;
    // The last argument 0 stores the data uncompressed.
    writer.Add("lost.txt", "lost", 0).Add("found.txt", "found", 0);
    std::string bytes = writer.Build();
    // Turns the PK of the first local header into PX. The central directory at the end is
    // untouched and still names lost.txt.
    bytes[1] = 'X';
    // Twenty bytes end inside the 30-byte fixed part of a local header, before the name. The entry
    // therefore has an empty name, which gives the doubled space before "(cut short)" in the
    // expected log.
    bytes += ZipWriter().Add("next.txt", "next").Build().substr(0, 20);
    const auto unseen = Archive("unseen.zip", bytes);
    SourceFileList().Clear();
    for (const auto& path : {crc, cut, intact, unseen}) SourceFileList().Append(path);
    SetTotalFileCount(4);
    SetRepairMode(RepairMode::Quick);
    EXPECT_EQ(Run(SaveRequest::ForAllArchives(Destination())), 1);
    EXPECT_EQ(test::ReadFile(Folder(1) / "good.txt"), "good");
    EXPECT_EQ(test::ReadFile(Folder(1) / "crc.txt"), "bytes kept, CRC-32 changed");
    // The 1000 bytes present of the 5000 are kept in the file, though the entry is logged as cut
    // short.
    EXPECT_EQ(test::ReadFile(Folder(2) / "cut.bin"), test::RandomBytes(5000, 4).substr(0, 1000));
    // The entry whose name leads out of the folder was not recovered either.
    EXPECT_EQ(settings_.Log(), kStep3Block + "\r\n" + Folder(1).native() +
                                   "\r\nNot recovered whole :      crc.txt (CRC mismatch)"
                                   "\r\nNot recovered whole :      ..\\outside.txt (skipped)"
                                   "\r\n" +
                                   Folder(2).native() +
                                   "\r\nNot recovered whole :      cut.bin (cut short)"
                                   "\r\n" +
                                   Folder(3).native() + "\r\n" + Folder(4).native() +
                                   "\r\nNot recovered whole :      lost.txt (not found)"
                                   "\r\nNot recovered whole :       (cut short)");
    // Told to the host like the others, after the entries written.
    const std::vector<std::string> lastTold(host_.saved.end() - 3, host_.saved.end());
    // The order is the written entry, then the one known from the central directory alone, then
    // the header cut by the end of the file, whose name is empty.
    EXPECT_EQ(lastTold, (std::vector<std::string>{"found.txt", "lost.txt", ""}));
}

TEST_F(SaveWorkerTest, SavesAroundAStretchItCannotReadAndTellsIt) {
    ZipWriter writer;
    // Stored entries of 1500 bytes take at least 1532 bytes each with a 30-byte header and a
    // two-letter name. The fourth header thus starts at 4596 or later, beyond the 4096 bytes that
    // will fail to read.
    for (std::uint32_t i = 0; i < 9; ++i) {
        writer.Add("f" + std::to_string(i), test::RandomBytes(1500, i), 0);
    }
    const auto archive = Archive("bad.zip", writer.Build());
    SourceFileList().Clear();
    SourceFileList().Append(archive);
    SetTotalFileCount(1);
    for (const RepairMode mode : {RepairMode::Quick, RepairMode::Advance}) {
        SCOPED_TRACE(static_cast<int>(mode));
        // A host of its own per mode, since the lists of entries and ranges are compared whole.
        // The destination is not emptied, so the second round gets another folder.
        ScriptedSaveHost host;
        SetRepairMode(mode);
        test::FailReadsIn(0, 4096);
        const int result =
            SaveWorker(host, control_, SaveRequest::ForAllArchives(Destination()), archive_, [] {
                return kOneSecond;
            }).Run();
        // An empty range ends the failing reads before the saved files are checked.
        test::FailReadsIn(0, 0);
        EXPECT_EQ(result, 1);
        // Taken from the event, not computed, because its number differs between the rounds. The 7
        // is the length of "folder " with its space.
        const fs::path folder = host.EventsStartingWith("folder ").at(0).substr(7);
        // The first three local headers lie in the stretch.
        for (std::uint32_t i = 3; i < 9; ++i) {
            EXPECT_EQ(test::ReadFile(folder / ("f" + std::to_string(i))),
                      test::RandomBytes(1500, i));
        }
        // The six entries that could be read are told first, in archive order, and the three that
        // the central directory names but the scan did not reach come after them.
        EXPECT_EQ(host.saved,
                  (std::vector<std::string>{"f3", "f4", "f5", "f6", "f7", "f8", "f0", "f1", "f2"}));
        EXPECT_EQ(host.unreadable, (std::vector<ByteRange>{{0, 4096}}));
        // A search instead of a comparison, because the log also holds the other mode's lines. The
        // folder's path at the front ties the match to this round.
        EXPECT_NE(
            settings_.Log().find(folder.native() + "\r\nNot recovered whole :      f0 (not found)"
                                                   "\r\nNot recovered whole :      f1 (not found)"
                                                   "\r\nNot recovered whole :      f2 (not found)"
                                                   "\r\nUnreadable bytes :      0-4096"),
            std::string::npos)
            << settings_.Log();
    }
}

// Two names that map to one path both keep their files, and the log names
// the one saved under a free name.
TEST_F(SaveWorkerTest, LogsEachFileSavedUnderAFreeName) {
    SourceFileList().Clear();
    // The control characters 1 and 2 both become an underscore, so both entries ask for ctl_.txt.
    // The later one gets its number before the extension, and the log keeps its name as the
    // archive has it.
    SourceFileList().Append(Archive(
        "ctl.zip", ZipWriter().Add("ctl\x01.txt", "first").Add("ctl\x02.txt", "second").Build()));
    SetTotalFileCount(1);
    EXPECT_EQ(Run(SaveRequest::ForAllArchives(Destination())), 1);
    EXPECT_EQ(test::ReadFile(Folder() / "ctl_.txt"), "first");
    EXPECT_EQ(test::ReadFile(Folder() / "ctl_ (2).txt"), "second");
    EXPECT_EQ(settings_.Log(), kStep3Block + "\r\n" + Folder().native() +
                                   "\r\nSaved under another name :      ctl\x02.txt as " +
                                   (Folder() / "ctl_ (2).txt").native());
}

// The number of entries written when the last current bar change arrived.
struct BarTiming {
    SaveMode mode;
    std::size_t writtenAtLastBar;
};

// Files in the archive's folder are counted at each current bar event. With four entries the last
// event finds 3 files when the bar moves before an entry, and 4 when it moves after.
TEST_F(SaveWorkerTest, CurrentModeMovesTheBarsBeforeEachEntryAllModeAfterIt) {
    ZipWriter writer;
    for (const char* name : {"1", "2", "3", "4"}) writer.Add(name, test::RandomBytes(100, 9), 0);
    const auto archive = Archive("four.zip", writer.Build());
    for (const BarTiming timing : {BarTiming{SaveMode::Current, 3}, BarTiming{SaveMode::All, 4}}) {
        ScriptedSaveHost host;
        fs::path folder;
        std::size_t written = 0;
        host.onEvent = [&](const std::string& event) {
            if (event.starts_with("folder ")) folder = event.substr(7);
            // Bar events that come before the archive's folder is known or exists are passed over,
            // since there is nothing to count yet.
            if (!event.starts_with("current ") || folder.empty() || !fs::exists(folder)) return;
            // Overwritten at each event, so after the run it holds the count at the last one.
            written = static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), {}));
        };
        SaveRequest request{timing.mode, Destination(), {archive}, 1};
        // No clock is given here, so the folder's name is not known beforehand and the hook reads
        // it from the event.
        EXPECT_EQ(SaveWorker(host, control_, request, archive_).Run(), 1);
        EXPECT_EQ(written, timing.writtenAtLastBar);
        EXPECT_EQ(host.current, 100);
        EXPECT_EQ(host.overall, 100) << "a single archive's overall bar follows the current one";
        EXPECT_EQ(host.EventsStartingWith("count"), std::vector<std::string>{"count 1"});
        fs::remove_all(Destination());
        fs::create_directory(Destination());
    }
}

// Unlike an archive that exists but cannot be read, a missing one ends the whole run: the third
// archive is never begun and gets no folder.
TEST_F(SaveWorkerTest, AMissingArchiveEndsTheSaveWithoutTheDoneFlag) {
    const auto first = Archive("first.zip", ZipWriter().Add("a.txt", "a").Build());
    const auto third = Archive("third.zip", ZipWriter().Add("c.txt", "c").Build());
    SourceFileList().Clear();
    for (const auto& path : {first, settings_.Dir() / "gone.zip", third})
        SourceFileList().Append(path);
    SetTotalFileCount(3);
    EXPECT_EQ(Run(SaveRequest::ForAllArchives(Destination())), 0);
    EXPECT_FALSE(host_.done);
    // One of three archives is done, 100 / 3 rounded down, and the bar stays there.
    EXPECT_EQ(host_.overall, 33);
    EXPECT_TRUE(fs::exists(Folder(1) / "a.txt"));
    EXPECT_EQ(SavedFolders(), (std::set<fs::path>{Folder(1), Folder(2)}))
        << "the missing archive's folder stays, empty";
    // The folder is made before the archive is opened, so the failed open leaves it behind.
    EXPECT_TRUE(fs::is_empty(Folder(2)));
}

TEST_F(SaveWorkerTest, AnUnreadableArchiveIsPassedOverWithALogLine) {
    // Root ignores permission bits, so the archive would open and the log line expected below
    // would not appear.
    if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
    const auto locked = Archive("locked.zip", ZipWriter().Add("a.txt", "a").Build());
    fs::permissions(locked, fs::perms::none);
    const auto next = Archive("next.zip", ZipWriter().Add("n.txt", "n").Build());
    SourceFileList().Clear();
    SourceFileList().Append(locked);
    SourceFileList().Append(next);
    SetTotalFileCount(2);
    EXPECT_EQ(Run(SaveRequest::ForAllArchives(Destination())), 1);
    EXPECT_NE(settings_.Log().find("File skipped, it cannot be read :      " + locked.native()),
              std::string::npos);
    // The locked archive used up the first folder name, so the next one is saved under the second.
    EXPECT_EQ(test::ReadFile(Folder(2) / "n.txt"), "n");
}

TEST_F(SaveWorkerTest, AFifoOrAFolderGivenAsAnArchiveIsPassedOverWithALogLine) {
    const fs::path fifo = settings_.Dir() / "fifo.zip";
    // Opening a FIFO for reading normally blocks until a writer comes, and none comes here. A save
    // that opened it that way would hang.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const fs::path folder = settings_.Dir() / "folder.zip";
    fs::create_directory(folder);
    const auto next = Archive("next.zip", ZipWriter().Add("n.txt", "n").Build());
    SourceFileList().Clear();
    for (const auto& path : {fifo, folder, next}) SourceFileList().Append(path);
    SetTotalFileCount(3);
    {
        // The inner scope limits the watchdog to the save itself.
        const test::Watchdog watchdog("a save with a FIFO among its archives");
        EXPECT_EQ(Run(SaveRequest::ForAllArchives(Destination())), 1);
    }
    EXPECT_EQ(settings_.Log(), kStep3Block + "\r\n" + Folder(1).native() +
                                   "\r\nFile skipped, it cannot be read :      " + fifo.native() +
                                   "\r\n" + Folder(2).native() +
                                   "\r\nFile skipped, it cannot be read :      " + folder.native() +
                                   "\r\n" + Folder(3).native());
    EXPECT_EQ(test::ReadFile(Folder(3) / "n.txt"), "n");
    // Archives passed over still count towards the whole, so the bar ends at 100.
    EXPECT_EQ(host_.overall, 100);
}

// Stops at the first event that the predicate picks (the last event of a step),
// given the event and the archive's folder.
struct StopCase {
    const char* phase;
    std::string bytes;
    std::function<bool(const std::string&, const fs::path&)> stopAt;
};

// Each case stops the save in another phase, from the hook that receives the chosen event. The
// shared archive object must be closed after each stop, and the next case then uses it again.
TEST_F(SaveWorkerTest, StopsAtEachKindOfCheckPointAndClosesTheArchive) {
    ZipWriter large;
    for (int i = 0; i < 20; ++i) large.Add("e" + std::to_string(i), test::RandomBytes(3000, 5));
    // Three tiny entries: the open leaves the bar low enough for the second
    // entry to move it, so the stop lands between two entries.
    ZipWriter tiny;
    for (const char* name : {"e0", "e1", "e2"}) tiny.Add(name, "x", 0);
    const StopCase cases[] = {
        {"signature scan", std::string(3000, 'P') + large.Build(),
         [](const std::string& e, const fs::path&) { return e == "overall 2"; }},
        {"open progress", large.Build(),
         [](const std::string& e, const fs::path&) {
             // The 8 skips "current " and leaves the percent. The test is for 50 or more because
             // the bar need not show each value on its way.
             return e.starts_with("current ") && std::stoi(e.substr(8)) >= 50;
         }},
        {"before an entry", tiny.Build(false) + std::string(20, '\0'),
         [](const std::string& e, const fs::path& folder) {
             // The file e0 exists once its entry has been written, which tells these bar moves
             // from those made while the archive is opened.
             return e.starts_with("overall") && fs::exists(folder / "e0");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.phase);
        const auto archive = Archive("a.zip", c.bytes);
        ScriptedSaveHost host;
        SaveControl control;
        std::size_t eventsAtStop = 0;
        fs::path folder;
        host.onEvent = [&](const std::string& event) {
            if (event.starts_with("folder ")) folder = event.substr(7);
            // Zero means that no stop was requested yet. It cannot be a real count, because the
            // event at hand is already in the list when the hook runs.
            if (eventsAtStop == 0 && c.stopAt(event, folder)) {
                control.RequestStop();
                eventsAtStop = host.events.size();
            }
        };
        SaveRequest request{SaveMode::Current, Destination(), {archive}, 1};
        EXPECT_EQ(SaveWorker(host, control, request, archive_).Run(), 0);
        // Also fails when the chosen event never came, since the count then stays 0 while events
        // were recorded.
        EXPECT_EQ(host.events.size(), eventsAtStop) << "nothing after the stop";
        EXPECT_FALSE(host.done);
        EXPECT_EQ(archive_.EntryCount(), 0u);
        EXPECT_TRUE(settings_.Log().ends_with(folder.native())) << "no log line after the folder";
        EXPECT_FALSE(fs::exists(folder / "e2")) << "an entry begun is finished, no further one";
        fs::remove_all(Destination());
        fs::create_directory(Destination());
    }
}

// The hook requests the stop when e0 is told. By then e1 has been begun as well, so it is finished
// and told too, while e2 is not started.
TEST_F(SaveWorkerTest, AStopTellsTheEntryBegunAheadAndBeginsNoOther) {
    // Large enough to be written ahead on a second thread: while that thread
    // writes e0, the worker writes e1.
    const auto large = [](std::uint32_t seed) {
        // Random bytes hardly compress, and a different seed per entry makes a mix-up of the two
        // threads' data show in the file.
        return test::RandomBytes(RunAheadExtraction::kRunAheadSize + 4096, seed);
    };
    const auto archive = Archive(
        "a.zip", ZipWriter().Add("e0", large(1)).Add("e1", large(2)).Add("e2", large(3)).Build());
    host_.onSaved = [this] { control_.RequestStop(); };
    EXPECT_EQ(Run(SaveRequest{SaveMode::Current, Destination(), {archive}, 1}), 0);
    EXPECT_EQ(host_.saved, (std::vector<std::string>{"e0", "e1"}));
    EXPECT_EQ(test::ReadFile(Folder() / "e1"), large(2));
    EXPECT_FALSE(fs::exists(Folder() / "e2"));
    // Both entries begun were saved whole, so the stop adds no line after the folder.
    EXPECT_EQ(settings_.Log(), kStep3Block + "\r\n" + Folder().native());
}

// The worker is never run: the reports go straight to it, and the bar values show how it filters
// them. With an empty archive list and a count of 1, nothing is read or written.
TEST(ReportSaveProgress, CreepsEvery4000ReportsAndTurns100Into98) {
    test::InstalledSettings settings;
    ScriptedSaveHost host;
    SaveControl control;
    CZipArchive archive;
    SaveWorker worker(host, control, SaveRequest{SaveMode::All, "/", {}, 1}, archive);
    worker.ReportSaveProgress(40, 100);
    EXPECT_EQ(host.current, 40);
    EXPECT_EQ(host.overall, 40) << "a single archive's overall bar follows";
    // Reports of 1 lie below the bar and do not pull it back, but they count towards its next
    // step. The loop ends at the first move, wherever the count stood, and the limit of 4000 keeps
    // it from running forever if none comes.
    int reports = 0;
    while (host.current == 40 && reports++ < 4000) worker.ReportSaveProgress(1, 100);
    ASSERT_EQ(host.current, 41);
    // Counting starts anew at the move to 41: 3999 more reports leave the bar there, and the one
    // after the loop makes 4000 and brings 42.
    for (int i = 1; i < 4000; ++i) worker.ReportSaveProgress(1, 100);
    EXPECT_EQ(host.current, 41);
    worker.ReportSaveProgress(1, 100);
    EXPECT_EQ(host.current, 42);
    // A report above the bar is taken at once, without waiting for the count.
    worker.ReportSaveProgress(99, 100);
    EXPECT_EQ(host.current, 99);
    // The bar goes back from 99 to 98 here, so a finished report may lower it where the small ones
    // above did not.
    worker.ReportSaveProgress(100, 100);
    EXPECT_EQ(host.current, 98) << "only the entries take the bars to 100";
}

}  // namespace
}  // namespace kelvaro
