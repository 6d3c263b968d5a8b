// Transfer damage: how many of an archive's thirty entries come out whole
// after each kind of damage a transfer does, at what cost in CPU time, what
// the line-end search spends of its budget on entries that lost one or two
// CR bytes, and what the check for such damage costs an undamaged archive
// beside its open and save.
//
//   kelvaro_transfer_bench
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/decoders/line_end_search.h"
#include "engine/extraction/zip_archive.h"
#include "tests/support/salvage_fixture.h"
#include "tests/support/temp_dir.h"
#include "tests/support/transfer_archive.h"
#include "tests/support/zip_writer.h"

namespace kelvaro::bench {
namespace {

// CPU time used by the process so far. Only the difference between two calls means anything, and
// time spent waiting on the disk is not in it.
double CpuSeconds() {
    return static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
}

// Builds a new string, so inserted text is not scanned again: with LF to CR LF, an LF that already
// follows a CR ends up as CR CR LF.
std::string Replaced(const std::string& bytes, char from, const std::string& to) {
    std::string result;
    for (const char c : bytes) c == from ? result.append(to) : result.append(1, c);
    return result;
}

// Drops a CR only when an LF follows it directly. A lone CR, or one that is the last byte, stays.
// Each test looks at the original bytes, so CR CR LF becomes CR LF and not a bare LF.
std::string WithoutReturnsBeforeLineFeeds(const std::string& bytes) {
    std::string result;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // The end-of-string test must come before the look at the next byte.
        if (bytes[i] != '\r' || i + 1 == bytes.size() || bytes[i + 1] != '\n') result += bytes[i];
    }
    return result;
}

void MeasureArchives() {
    const test::TransferArchive& mixed = test::ThirtyMixedEntries();
    const std::string& intact = mixed.bytes;
    const test::Layout& layout = mixed.layout;
    // The resumed case cuts 3000 bytes past the offset held for index 15 and goes on from 20000
    // bytes before the cut. Those 20000 bytes appear twice and everything after them moves back by
    // as much. The cut must lie at least 20000 bytes in, or the subtraction wraps and substr
    // throws.
    const std::uint64_t resumeTo = layout.data[15] + 3000;
    // The stopped case keeps the full length: the bytes from here on are replaced by the same
    // number of zeros.
    const std::uint64_t stop = layout.data[25] + 100;
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"intact", intact},
        {"resumed 20000 bytes early", intact.substr(0, resumeTo) + intact.substr(resumeTo - 20000)},
        {"stopped, zeros after", intact.substr(0, stop) + std::string(intact.size() - stop, '\0')},
        {"every LF became CR LF", Replaced(intact, '\n', "\r\n")},
        {"every CR LF became LF", WithoutReturnsBeforeLineFeeds(intact)},
    };
    std::printf("%-28s %6s %8s %10s\n", "archive (30 entries)", "whole", "restored", "CPU s");
    for (const auto& c : cases) {
        test::TempDir dir;
        const std::filesystem::path archivePath = dir.Write("transfer.zip", c.bytes);
        {
            SetRepairMode(RepairMode::Quick);
            // Taken after the damaged archive has been written out, so the figure covers opening,
            // extracting and closing only.
            const double start = CpuSeconds();
            CZipArchive archive;
            archive.SetWritesFiles(false);
            archive.OpenArchive(archivePath, 0, 1, 0);
            std::size_t whole = 0;
            std::size_t restored = 0;
            for (std::size_t i = 0; i < archive.EntryCount(); ++i) {
                try {
                    archive.ExtractEntry(i, dir / "out", 65535);
                } catch (const CZipException&) {
                    // An entry that throws counts in neither column, and the loop goes on with the
                    // next one.
                    continue;
                }
                // The two counts are independent: a verified entry whose line ends were restored
                // adds to both.
                if (archive.LastOutcome().IsVerified()) ++whole;
                if (archive.LastOutcome().detail == "line ends restored") ++restored;
            }
            archive.CloseArchive(true);
            std::printf("%-28s %6zu %8zu %10.3f\n", c.name, whole, restored, CpuSeconds() - start);
        }
    }
}

// An undamaged archive pays for the transfer repair only with the check
// every open makes: that check alone, repeated, against the open and save
// of the archive, both in CPU time from this one run.
void MeasureUndamagedCost() {
    // Odd entries are added with method 8 and even ones with method 0, so both kinds are in the
    // archive in equal numbers.
    test::ZipWriter many;
    for (std::uint32_t i = 0; i < 3000; ++i) {
        many.Add("small" + std::to_string(i), test::WordLines(300, i), i % 2 ? 8 : 0);
    }
    const struct {
        const char* name;
        std::string bytes;
    } archives[] = {{"30 entries, 2 MB", test::ThirtyMixedEntries().bytes},
                    {"3000 small entries", many.Build()}};
    constexpr int kChecks = 10000;
    std::printf("\n%-20s %14s %14s %10s %s\n", "undamaged archive", "open+save s", "check s",
                "check %", "damage suspected");
    for (const auto& a : archives) {
        test::TempDir dir;
        const std::filesystem::path archivePath = dir.Write("intact.zip", a.bytes);
        SetRepairMode(RepairMode::Quick);
        // Start values above any real time, for the minimum over five runs. Each minimum is kept
        // on its own, so the two may come from different runs.
        double openAndSave = 1e9;
        double check = 1e9;
        bool suspected = false;
        for (int run = 0; run < 5; ++run) {
            // A folder for each run, so no run writes over the files of the one before. It is
            // removed after both timings.
            const std::filesystem::path out = dir / ("out" + std::to_string(run));
            double start = CpuSeconds();
            CZipArchive archive;
            archive.OpenArchive(archivePath, 0, 1, 0);
            for (std::size_t i = 0; i < archive.EntryCount(); ++i) {
                // Nothing catches an exception here: an undamaged entry that fails ends the
                // benchmark instead of making the save look cheaper.
                archive.ExtractEntry(i, out, 65535);
            }
            openAndSave = std::min(openAndSave, CpuSeconds() - start);
            start = CpuSeconds();
            // One check may be too short for the clock, so many are timed together and the total
            // is divided by their number. The |= makes the call every time, where a
            // short-circuiting || would skip it once the answer was true.
            for (int i = 0; i < kChecks; ++i) suspected |= archive.MayHaveTransferDamage();
            check = std::min(check, (CpuSeconds() - start) / kChecks);
            archive.CloseArchive(true);
            std::filesystem::remove_all(out);
        }
        // With a check of 0.000002 s and an open and save of 0.02 s, the share printed is 0.01
        // percent.
        std::printf("%-20s %14.4f %14.8f %10.4f %s\n", a.name, openAndSave, check,
                    100 * check / openAndSave, suspected ? "yes" : "no");
    }
}

// Entries of 120 KB whose compressed data held exactly `lost` CR LF pairs,
// each losing its CR: how many the default budget finds, and what it spends.
void MeasureSearch(bool text, std::size_t lost) {
    std::vector<std::size_t> tries;
    std::size_t found = 0;
    std::size_t entries = 0;
    double slowest = 0;
    // Which seeds give the wanted number of pairs is known only after compressing, so seeds are
    // tried until ten entries fit or seed 399 is done. The row can therefore rest on fewer than
    // ten entries.
    for (std::uint32_t seed = 1; entries < 10 && seed < 400; ++seed) {
        const std::string content = text ? test::WordLines(60000, seed) +
                                               test::RandomBytes(3000, seed) +
                                               test::WordLines(60000, seed + 1)
                                         : test::RandomBytes(120000, seed);
        const std::string stored = test::RawDeflate(content);
        const std::string damaged = WithoutReturnsBeforeLineFeeds(stored);
        // Each lost CR shortens the data by one byte, so the difference in size is the number of
        // pairs: 40010 bytes stored and 40009 left is one lost.
        if (stored.size() - damaged.size() != lost) continue;
        ++entries;
        // The checksum and both sizes come from the undamaged entry; of the compressed data itself
        // the search gets only the damaged bytes.
        const LineEndTarget target{true, test::Crc32(content), content.size(), stored.size()};
        const double start = CpuSeconds();
        const LineEndSearch search = FindLostCarriageReturns(
            {reinterpret_cast<const std::uint8_t*>(damaged.data()), damaged.size()}, target, {});
        slowest = std::max(slowest, CpuSeconds() - start);
        if (search.restoredBefore) ++found;
        // Failed searches are recorded too, so the median and maximum describe all the entries
        // tried and not just those found.
        tries.push_back(search.tries);
    }
    std::sort(tries.begin(), tries.end());
    const LineEndBudget budget;
    // With ten sorted counts the median printed is index 5, the higher of the middle two. With no
    // entries, zeros are printed instead of reading an empty vector.
    std::printf(
        "%-12s %4zu lost: %2zu of %2zu found, tries median %5zu max %5zu, slowest %.2f s"
        " (budget %zu tries, %.1f s)\n",
        text ? "coded text" : "noise", lost, found, entries,
        tries.empty() ? 0 : tries[tries.size() / 2], tries.empty() ? 0 : tries.back(), slowest,
        budget.tries, static_cast<double>(budget.time.count()) / 1000);
}

}  // namespace
}  // namespace kelvaro::bench

int main() {
    using namespace kelvaro::bench;
    MeasureArchives();
    MeasureUndamagedCost();
    std::printf("\nline-end search, deflated entries of 120 KB\n");
    // Four rows: noise with one and two lost, then coded text with one and two.
    for (const bool text : {false, true}) {
        for (const std::size_t lost : {1u, 2u}) MeasureSearch(text, lost);
    }
}
