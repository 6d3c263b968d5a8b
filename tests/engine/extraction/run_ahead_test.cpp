/*
 * Checks that extracting an archive on two threads, the caller's and one running ahead, gives the
 * same files and outcomes as extracting entry by entry. The first tests need no archive: they
 * compare pairs of output paths, then drive the schedule by hand through Allow, Begin, Finished
 * and Stop to see which entry each thread is given. The later ones build archives, open them in
 * the fixture's archive_ and call Extract with rising indexes. FinishBegun then hands back the
 * outcomes of entries begun but not yet returned. The check point set on the archive is called
 * from both threads, so whatever its callback touches must be synchronised.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <tuple>
#include <vector>

#include "engine/extraction/run_ahead_extraction.h"
#include "engine/extraction/run_ahead_schedule.h"
#include "engine/records/zip_exception.h"
#include "engine/scan/repair_state.h"
#include "tests/support/seven_zip.h"
#include "tests/support/temp_dir.h"
#include "tests/support/zip_writer.h"

namespace kelvaro {
namespace {

namespace fs = std::filesystem;
using Thread = RunAheadSchedule::Thread;
using test::ZipWriter;

TEST(OutputPathsOverlap, SamePathsAndFoldersWithWhatTheyHoldOverlap) {
    const struct {
        const char* a;
        const char* b;
        bool overlap;
    } cases[] = {
        {"a.txt", "a.txt", true},
        {"a.txt", "b.txt", false},
        {"dir", "dir/file", true},       // a file where a folder is needed
        {"dir/", "dir/file", true},      // a folder entry and a file in it
        {"dir/a", "dir/b", false},
        {"dir/a", "other/a", false},
        {"Read.ME", "READ.me", true},    // the destination may ignore case
        {"caf\xc3\xa9", "CAF\xc3\x89", true},
        {"caf\xc3\xa9", "cafe", false},
        {"", "a.txt", false},            // writes nothing
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " | " + c.b);
        EXPECT_EQ(OutputPathsOverlap(c.a, c.b), c.overlap);
        // Overlap has to be symmetric: the table lists each pair in one order, and either path may
        // belong to the entry already running.
        EXPECT_EQ(OutputPathsOverlap(c.b, c.a), c.overlap);
    }
}

// Entries by output path; names starting with "big" are worth running ahead,
// those starting with "small" go in batches.
struct ScheduleFixture {
    // The callback captures this and reads names when it is called, so a copied or moved fixture
    // would leave the schedule reading the old object. It also counts its calls per index, which
    // lets tests check how often an entry is described.
    explicit ScheduleFixture(std::vector<std::string> outputs)
        : names(std::move(outputs)),
          schedule(names.size(), [this](std::size_t index) {
              ++described[index];
              return RunAheadSchedule::Entry{names[index], names[index].starts_with("big"),
                                             names[index].starts_with("small")};
          }) {}
    // Members are initialised in the order declared here. names and described must stay ahead of
    // schedule, whose initialiser reads names.size() and whose callback uses both.
    std::vector<std::string> names;
    std::map<std::size_t, int> described;
    RunAheadSchedule schedule;
};

TEST(RunAheadSchedule, BeginsEntriesInOrderOnlyAsFarAsAllowed) {
    ScheduleFixture f({"one", "two", "three"});
    // With nothing allowed, entry 0 is not even described: the map checked at the end holds index
    // 2 alone.
    EXPECT_EQ(f.schedule.Begin(Thread::Caller), std::nullopt);
    f.schedule.Allow(2);
    EXPECT_EQ(f.schedule.Begin(Thread::Caller), 0u);
    f.schedule.Finished(0);
    EXPECT_EQ(f.schedule.Begin(Thread::Caller), 1u);
    f.schedule.Finished(1);
    // The end allowed is 2, so entry 2 is described here to learn whether it is small. It is not,
    // and it waits. Its count is still 1 after it begins below, so the answer is kept and not
    // asked for again.
    EXPECT_EQ(f.schedule.Begin(Thread::Caller), std::nullopt);
    f.schedule.Allow(1);  // never narrows
    f.schedule.Allow(5);
    EXPECT_EQ(f.schedule.Begin(Thread::Caller), 2u);
    f.schedule.Finished(2);
    EXPECT_EQ(f.schedule.Begin(Thread::Caller), std::nullopt) << "past the last entry";
    EXPECT_EQ(f.described, (std::map<std::size_t, int>{{2, 1}}))
        << "only an entry past the end allowed is asked whether it is small";
}

TEST(RunAheadSchedule, SmallEntriesBeginInABatchPastTheEndAllowed) {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < RunAheadSchedule::kSmallBatch + 2; ++i)
        names.push_back("small" + std::to_string(i));
    // Takes index kSmallBatch + 2, straight after the small entries 0 to kSmallBatch + 1.
    names.push_back("big");
    ScheduleFixture f(names);
    EXPECT_EQ(f.schedule.Begin(Thread::Ahead), std::nullopt) << "nothing allowed yet";
    f.schedule.Allow(1);
    // Allow(1) covers entry 0, and the batch adds kSmallBatch entries past that end, so indexes 0
    // to kSmallBatch begin and the next is refused. The threads alternate to show that they draw
    // on one batch and do not get one each.
    for (std::size_t i = 0; i < RunAheadSchedule::kSmallBatch + 1; ++i) {
        EXPECT_EQ(f.schedule.Begin(i % 2 == 0 ? Thread::Ahead : Thread::Caller), i);
        f.schedule.Finished(i);
    }
    EXPECT_EQ(f.schedule.Begin(Thread::Ahead), std::nullopt) << "the batch is full";
    f.schedule.Allow(RunAheadSchedule::kSmallBatch + 2);
    EXPECT_EQ(f.schedule.Begin(Thread::Ahead), RunAheadSchedule::kSmallBatch + 1);
    EXPECT_EQ(f.schedule.Begin(Thread::Caller), std::nullopt)
        << "a large entry waits for the end allowed";
}

TEST(RunAheadSchedule, TheThreadAheadTakesOnlyEntriesWorthIt) {
    ScheduleFixture f({"other", "big1", "big2"});
    f.schedule.Allow(3);
    // Entries begin in order: "other" is not worth running ahead, and the second thread does not
    // skip it to reach "big1". Once the caller has taken entry 0, entry 1 is next and the second
    // thread gets it.
    EXPECT_EQ(f.schedule.Begin(Thread::Ahead), std::nullopt);
    EXPECT_EQ(f.schedule.Begin(Thread::Caller), 0u);
    EXPECT_EQ(f.schedule.Begin(Thread::Ahead), 1u);
    EXPECT_EQ(f.schedule.Begin(Thread::Caller), 2u) << "the caller takes any entry";
    for (const auto& [index, times] : f.described) EXPECT_EQ(times, 1) << index;
}

TEST(RunAheadSchedule, AnEntryWaitsWhileOneItOverlapsRuns) {
    ScheduleFixture f({"big/x", "big", "other"});
    f.schedule.Allow(3);
    EXPECT_EQ(f.schedule.Begin(Thread::Ahead), 0u);
    // "big" would need a file where the running "big/x" needs a folder. The caller is not offered
    // "other" in its place, although that overlaps nothing: a blocked entry holds back those after
    // it.
    EXPECT_EQ(f.schedule.Begin(Thread::Caller), std::nullopt) << "a file where big/ is a folder";
    f.schedule.Finished(0);
    EXPECT_TRUE(!f.schedule.AnyRunning());
    EXPECT_EQ(f.schedule.Begin(Thread::Caller), 1u);
    EXPECT_EQ(f.schedule.Begin(Thread::Caller), 2u);
    EXPECT_TRUE(f.schedule.AnyRunning());
}

TEST(RunAheadSchedule, NothingBeginsAfterAStop) {
    ScheduleFixture f({"big1", "big2"});
    f.schedule.Allow(2);
    EXPECT_EQ(f.schedule.Begin(Thread::Caller), 0u);
    f.schedule.Stop();
    // Entry 1 is allowed, worth running ahead and overlaps nothing, so the stop is the only thing
    // holding it back. Entry 0 is still running at this point.
    EXPECT_EQ(f.schedule.Begin(Thread::Ahead), std::nullopt);
    EXPECT_EQ(f.schedule.Begin(Thread::Caller), std::nullopt);
}

// Bytes that deflate cannot shrink: the entry stays worth running ahead.
std::string Large(std::uint32_t seed) {
    // One seed gives the same bytes on each call, so tests call Large again with the entry's seed
    // to get the content they expect.
    return test::RandomBytes(RunAheadExtraction::kRunAheadSize + 4096, seed);
}

std::map<std::string, std::string> FilesUnder(const fs::path& folder) {
    std::map<std::string, std::string> files;
    // A run that wrote nothing may not have made its folder. That counts as no files, where the
    // iterator would throw.
    if (!fs::exists(folder)) return files;
    for (const auto& item : fs::recursive_directory_iterator(folder)) {
        const std::string relative = fs::relative(item.path(), folder).string();
        if (item.is_directory()) {
            // The trailing slash keeps a folder apart from a file of the same name, and makes
            // folders left empty count in the comparison.
            files[relative + "/"] = "";
            continue;
        }
        files[relative] = test::ReadFile(item.path());
    }
    return files;
}

class RunAheadExtractionTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The descriptor flag and the repair mode are set through free functions and not on the
        // archive, so a value left by an earlier test would carry over into this one.
        ClearDescriptorSeen();
        SetRepairMode(RepairMode::Quick);
    }
    fs::path Open(const std::string& bytes) {
        const fs::path path = dir_.Write("in.zip", bytes);
        archive_.OpenArchive(path, 0, 1, 0);
        return path;
    }

    // Declared before archive_, so that the archive is destroyed first and the folder holding its
    // file after it.
    test::TempDir dir_;
    CZipArchive archive_;
};

// Outcomes in a form that compares whole, with paths relative to their folder.
std::vector<std::string> Described(const std::vector<ExtractionOutcome>& outcomes,
                                   const fs::path& folder) {
    std::vector<std::string> described;
    // Taken by value because the path is rewritten below. Without the folder, "ahead-0/a/big.bin"
    // and "one-by-one/a/big.bin" both read "a/big.bin" and can be compared.
    for (ExtractionOutcome outcome : outcomes) {
        if (!outcome.outputPath.empty()) {
            outcome.outputPath = outcome.outputPath.lexically_relative(folder);
        }
        described.push_back(outcome.outputPath.string() + ": " + DescribeOutcome(outcome) + " " +
                            std::to_string(outcome.computedCrc32));
    }
    return described;
}

// Entries of every kind that the run-ahead rules tell apart.
std::string MixedArchive() {
    std::string damaged = test::RawDeflate(Large(9));
    damaged.replace(damaged.size() / 2, 4096, 4096, '\0');
    test::Entry broken;
    broken.name = "damaged.bin";
    // data keeps the intact bytes while compressed carries the stream with 4096 zeros in its
    // middle, so what is decoded cannot match what the entry describes.
    broken.data = Large(9);
    broken.compressed = damaged;
    test::Entry encrypted;
    encrypted.name = "secret.bin";
    encrypted.data = Large(10);
    encrypted.method = 0;
    encrypted.extraFlags = 1;
    // Names that overlap stand next to each other, so that one is due while the other may still be
    // running. The first entry must be one that extracts whole, as the comparison test asserts on
    // it.
    return ZipWriter()
        .Add("a/big.bin", Large(1))
        .Add("small.txt", "a few bytes")
        .Add("dup.bin", Large(2))
        .Add("dup.bin", Large(3))  // the later entry of a name replaces the earlier
        .Add("DUP.BIN", Large(4))
        .Add("x", Large(5))
        .Add("x/y", "a file where a folder is needed")
        .Add("folder/", "")
        .Add("folder/stored.bin", Large(6), 0)
        .Add(broken)
        .Add(encrypted)
        .Add("last.txt", "end")
        .Build();
}

// Small entries enough for batches on both threads, among them names that
// come out as one path, a file where a folder is needed, and an entry the
// second thread never takes (encrypted).
std::string ManySmallArchive() {
    ZipWriter writer;
    for (std::size_t i = 0; i < 300; ++i) {
        // The number makes each text different, so the content left at a shared path shows which
        // entry wrote it last.
        const std::string text = "entry " + std::to_string(i) + std::string(i % 50, '.');
        switch (i % 10) {
            // Numbers seven apart in the last digit's cycle meet again: entries 3 and 73 both give
            // dir3/same.txt, and entry 45 gives DIR3/SAME.txt in the case below.
            case 3: writer.Add("dir" + std::to_string(i % 7) + "/same.txt", text); break;
            case 5: writer.Add("DIR" + std::to_string(i % 7) + "/SAME.txt", text); break;
            case 7: writer.Add("f" + std::to_string(i - 1), text); break;
            // Entry 7 writes the file "f6", and entry 8 then needs "f6" as a folder for
            // "f6/in.txt".
            case 8: writer.Add("f" + std::to_string(i - 2) + "/in.txt", text); break;
            default: writer.Add("dir" + std::to_string(i % 7) + "/f" + std::to_string(i), text);
        }
    }
    test::Entry encrypted;
    encrypted.name = "secret.txt";
    encrypted.data = "hidden";
    encrypted.method = 0;
    encrypted.extraFlags = 1;
    return writer.Add(encrypted).Add("last.txt", "end").Build();
}

// Large entries whose size fields, in both headers, say less or more than their
// data holds: their streams decide where they end, stored data its size.
std::string WrongSizesArchive() {
    ZipWriter writer;
    writer.Add("less.bin", Large(1)).Add("more.bin", Large(2)).Add("stored.bin", Large(3), 0);
    std::string bytes = writer.Add("end.txt", "end").Build();
    // Read after Build, which lays out the archive these offsets point into.
    const test::Layout& layout = writer.LastLayout();
    const std::uint32_t size = static_cast<std::uint32_t>(Large(1).size());
    const std::uint32_t sizes[] = {size - 100000, size + 100000, size - 1000};
    for (std::size_t i = 0; i < std::size(sizes); ++i) {
        // Offsets 22 and 24 are the uncompressed size in the local and the central header. The
        // compressed sizes and checksums stay as written, and end.txt, the fourth entry, is left
        // alone.
        test::Put32(bytes, layout.local[i] + 22, sizes[i]);
        test::Put32(bytes, layout.central[i] + 24, sizes[i]);
    }
    return bytes;
}

// The other methods that run ahead, with two large entries each, decoded at once.
std::string SevenZipArchiveOf(std::string_view method) {
    return test::SevenZipArchive({{"one.bin", Large(1)}, {"two.bin", Large(2)}, {"end.txt", "end"}},
                                 method);
}

TEST_F(RunAheadExtractionTest, WritesTheSameFilesAndOutcomesAsOneEntryAfterAnother) {
    const struct {
        const char* what;
        std::string bytes;
    } archives[] = {
        {"mixed", MixedArchive()},
        {"many small", ManySmallArchive()},
        {"wrong sizes", WrongSizesArchive()},
        {"Deflate64", SevenZipArchiveOf("Deflate64")},
        {"bzip2", SevenZipArchiveOf("BZip2")},
    };
    for (const auto& archive : archives) {
        SCOPED_TRACE(archive.what);
        Open(archive.bytes);
        // Each archive and each run gets a folder of its own, so no file left by another run can
        // hide a missing one.
        const fs::path oneByOne = dir_ / archive.what / "one-by-one";
        std::vector<ExtractionOutcome> expected;
        for (std::size_t i = 0; i < archive_.EntryCount(); ++i) {
            try {
                archive_.ExtractEntry(i, oneByOne, 65535);
            } catch (const CZipException&) {
            }
            expected.push_back(archive_.LastOutcome());
        }
        // Guards against a comparison that holds only because both ways failed from the first
        // entry on.
        ASSERT_TRUE(expected[0].IsVerified());

        // The threads meet in a different order from run to run.
        for (int run = 0; run < 4; ++run) {
            SCOPED_TRACE(run);
            const fs::path ahead = dir_ / archive.what / ("ahead-" + std::to_string(run));
            std::vector<ExtractionOutcome> outcomes;
            {
                // The block ends the extraction before its folder is read and before the archive
                // is closed. The outcomes are declared outside it to outlive it.
                RunAheadExtraction extraction(archive_, ahead, 65535);
                for (std::size_t i = 0; i < archive_.EntryCount(); ++i)
                    outcomes.push_back(extraction.Extract(i));
            }
            EXPECT_EQ(Described(outcomes, ahead), Described(expected, oneByOne));
            EXPECT_EQ(FilesUnder(ahead), FilesUnder(oneByOne));
        }
        // The next round writes its archive to the same in.zip, so this one is closed first.
        archive_.CloseArchive(true);
    }
}

TEST_F(RunAheadExtractionTest, AStopFinishesTheEntryBegunAheadAndBeginsNoOther) {
    ZipWriter writer;
    writer.Add("e0", Large(1)).Add("e1", Large(2)).Add("e2", Large(3));
    Open(writer.Build());
    const fs::path out = dir_ / "out";
    RunAheadExtraction extraction(archive_, out, 65535);
    // Entry 0 goes to the second thread, so this thread writes entry 1 meanwhile.
    EXPECT_TRUE(extraction.Extract(0).IsVerified());
    // Returns entry 1, which was begun during Extract(0) but whose outcome nobody had asked for
    // yet.
    const std::vector<ExtractionOutcome> begun = extraction.FinishBegun();
    ASSERT_EQ(begun.size(), 1u);
    EXPECT_TRUE(begun[0].IsVerified());
    EXPECT_EQ(begun[0].outputPath, out / "e1");
    const auto files = FilesUnder(out);
    EXPECT_EQ(files.size(), 2u);
    EXPECT_EQ(files.at("e1"), Large(2));
    EXPECT_FALSE(files.contains("e2"));
}

TEST_F(RunAheadExtractionTest, AStopReachesBothThreadsInsideTheirEntries) {
    ZipWriter writer;
    writer.Add("deflated.bin", Large(1)).Add("stored.bin", Large(2), 0).Add("e2", Large(3));
    Open(writer.Build());
    // Stops once each thread stands inside an entry: the first to arrive waits
    // for the other, so neither entry can end before the stop reaches it.
    std::mutex mutex;
    std::condition_variable arrived;
    std::set<std::thread::id> threads;
    archive_.SetCheckPoint([&] {
        std::unique_lock lock(mutex);
        threads.insert(std::this_thread::get_id());
        arrived.notify_all();
        // Waiting releases the mutex, which lets the other thread in to add its id. The ten
        // seconds are a limit: if no second thread comes, the test fails on the count below and
        // does not hang. Once both ids are in, later calls pass straight through.
        arrived.wait_for(lock, std::chrono::seconds(10), [&] { return threads.size() == 2; });
        return false;
    });
    const fs::path out = dir_ / "out";
    RunAheadExtraction extraction(archive_, out, 65535);
    std::vector<ExtractionOutcome> outcomes{extraction.Extract(0)};
    for (ExtractionOutcome& begun : extraction.FinishBegun()) outcomes.push_back(begun);
    // The callback refers to locals of this test, while archive_ belongs to the fixture and
    // outlives them.
    archive_.SetCheckPoint({});

    EXPECT_EQ(threads.size(), 2u);
    ASSERT_EQ(outcomes.size(), 2u);
    const auto files = FilesUnder(out);
    // The tuples must have one type to form a list: the names decay to const char*, so their
    // different lengths do not matter.
    for (const auto& [outcome, name, content] : {std::tuple{outcomes[0], "deflated.bin", Large(1)},
                                                 std::tuple{outcomes[1], "stored.bin", Large(2)}}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(outcome.kind, ExtractionOutcome::Kind::Stopped) << DescribeOutcome(outcome);
        EXPECT_FALSE(outcome.IsVerified());
        EXPECT_EQ(outcome.outputPath, out / name);
        // 65535 is the block size given to the extraction. Each thread is told to stop at its
        // first check point, so exactly one block is on disk.
        EXPECT_EQ(files.at(name), content.substr(0, 65535)) << "the first block is kept";
    }
    EXPECT_EQ(files.size(), 2u);
}

TEST_F(RunAheadExtractionTest, AStopReachesTheSmallEntriesOfABatch) {
    Open(ManySmallArchive());
    // Small entries have no block to stop between: the check point between
    // entries says stop from its fifth call on.
    std::atomic<int> calls{0};
    archive_.SetCheckPoint([&] { return ++calls < 5; });
    const fs::path out = dir_ / "out";
    std::vector<ExtractionOutcome> outcomes;
    {
        RunAheadExtraction extraction(archive_, out, 65535);
        outcomes.push_back(extraction.Extract(0));
        for (ExtractionOutcome& begun : extraction.FinishBegun()) outcomes.push_back(begun);
    }
    archive_.SetCheckPoint({});

    // The archive holds 302 entries, so a count this low shows that the stop cut the work short.
    EXPECT_LE(outcomes.size(), 8u) << "a batch does not run on past a stop";
    std::set<fs::path> told;
    for (const ExtractionOutcome& outcome : outcomes) {
        EXPECT_TRUE(outcome.IsVerified()) << DescribeOutcome(outcome);
        told.insert(outcome.outputPath);
    }
    // Looks from the disk back to the outcomes: a file that either thread wrote without reporting
    // it would be found here.
    for (const auto& item : fs::recursive_directory_iterator(out)) {
        if (!item.is_directory()) {
            EXPECT_TRUE(told.contains(item.path())) << item.path();
        }
    }
}

TEST_F(RunAheadExtractionTest, ACopyReadsTheArchiveOpenedEvenWhenItsPathChanged) {
    ZipWriter writer;
    writer.Add("e0", "first").Add("e1", Large(1));
    const fs::path path = Open(writer.Build());
    fs::rename(path, dir_ / "moved.zip");
    // Another file now stands at the path the archive was opened from, so a copy that opened that
    // path again would not find the two entries.
    dir_.Write("in.zip", "not an archive");
    CZipArchive copy;
    copy.OpenCopyOf(archive_);
    ASSERT_EQ(copy.EntryCount(), 2u);
    EXPECT_TRUE(copy.ExtractEntry(1, dir_ / "out", 65535));
    EXPECT_TRUE(copy.LastOutcome().IsVerified());
    EXPECT_EQ(FilesUnder(dir_ / "out").at("e1"), Large(1));

    CZipArchive closed;
    // copy still has two entries open here, so the zero below also shows that opening a copy drops
    // what was open before.
    copy.OpenCopyOf(closed);
    EXPECT_EQ(copy.EntryCount(), 0u) << "nothing open to copy";
}

}  // namespace
}  // namespace kelvaro
