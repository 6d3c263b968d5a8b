/*
 * Turns the measurements of each benchmark case into a text table on a stream, with ratios to
 * baselines and an ok or MISS where a goal applies. PrintResults walks the cases in order;
 * PrintCase builds rows of finished text and hands them to PrintRow, which alone sets the column
 * widths. The small formatters write to streams of their own, so their number format does not
 * stick to the caller's. Nothing is measured here, and no state is kept between calls.
 */
#include "bench/results_table.h"

#include <iomanip>
#include <sstream>

namespace kelvaro::bench {
namespace {

// Upper limits: a value equal to its limit still passes.
constexpr double kScanGoal = 1.5;     // per pass, times the memchr search
constexpr double kExtractGoal = 1.0;  // times unzip, or 7-Zip for the other methods
constexpr double kWorkerGoal = 1.2;   // times the bare engine work the worker wraps
constexpr double kStopGoal = 0.2;     // seconds from Stop to the save's end

const char* ModeName(RepairMode mode) {
    return mode == RepairMode::Quick ? "Quick" : "Advance";
}

std::string Fixed(double value, int decimals) {
    std::ostringstream text;
    text << std::fixed << std::setprecision(decimals) << value;
    return text.str();
}

std::string Seconds(double value) {
    return Fixed(value, 3);
}

// A baseline of zero or less gives "-" in place of a division; 3.0 against 2.0 gives 1.50.
std::string Ratio(double value, double baseline) {
    return baseline > 0 ? Fixed(value / baseline, 2) : "-";
}

// The comparison uses the unrounded ratio, so 1.504 against a goal of 1.5 is a MISS although Ratio
// prints it as 1.50. A zero baseline makes the ratio infinite or NaN, which also fails the
// comparison and prints MISS.
std::string Goal(double ratio, double goal, const std::string& against) {
    std::ostringstream text;
    text << (ratio <= goal ? "ok" : "MISS") << " (<=" << goal << "x " << against << ")";
    return text.str();
}

// One table line as finished text. Rows are filled by position, so moving a field means changing
// the brace lists as well as PrintRow. An empty string leaves its cell blank.
struct Row {
    std::string step;
    std::string seconds;
    std::string perPass;
    std::string vsCat;
    std::string vsMemchr;
    std::string vsUnzip;
    std::string vsSevenZip;
    std::string goal;
};

// setw sets a minimum and cuts nothing: a step text longer than 60 characters pushes the cells
// after it to the right.
void PrintRow(std::ostream& out, const Row& row) {
    out << "  " << std::left << std::setw(60) << row.step << std::right << std::setw(9)
        << row.seconds << std::setw(9) << row.perPass << std::setw(7) << row.vsCat << std::setw(9)
        << row.vsMemchr << std::setw(8) << row.vsUnzip << std::setw(6) << row.vsSevenZip << "  "
        << row.goal << '\n';
}

std::string Megabytes(std::uint64_t bytes) {
    return Fixed(static_cast<double>(bytes) / 1e6, 1) + " MB";
}

// Wall-clock time against bsdtar's, which the second thread may beat; CPU
// time and peak memory beside it, measured by /usr/bin/time -v.
void PrintCommandLine(std::ostream& out, const BenchInput& in, const SaveComparison& costs) {
    // Without entries there is nothing to divide the peak by, so a dash stands in.
    const auto perEntry = [&in](const CommandCost& cost) {
        return in.entries == 0 ? std::string("-")
                               : std::to_string(cost.peakBytes / in.entries) + " B/entry";
    };
    const auto costText = [&](const CommandCost& cost) {
        return "cpu " + Seconds(cost.cpuSeconds) + " s, peak " + Megabytes(cost.peakBytes) +
               " (" + perEntry(cost) + ")";
    };
    std::string goal = Ratio(costs.cli.seconds, costs.bsdtar.seconds) + "x bsdtar: " +
                       Goal(costs.cli.seconds / costs.bsdtar.seconds, in.bsdtarGoal, "bsdtar") +
                       "; cpu " + Ratio(costs.cli.cpuSeconds, costs.bsdtar.cpuSeconds) +
                       "x bsdtar's";
    // A peak goal of zero means the input sets none, and the verdict is left out.
    if (in.cliPeakGoal > 0) {
        goal += "; peak " + std::string(costs.cli.peakBytes <= in.cliPeakGoal ? "ok" : "MISS") +
                " (<=" + Megabytes(in.cliPeakGoal) + ")";
    }
    PrintRow(out, {"tarnwick-cli -q -d DIR FILE, " + costText(costs.cli),
                   Seconds(costs.cli.seconds), "", "", "", "", "", goal});
    PrintRow(out, {"bsdtar, the same turns, " + costText(costs.bsdtar),
                   Seconds(costs.bsdtar.seconds), "", "", "", "", "", ""});
}

void PrintCase(std::ostream& out, const CaseResult& c) {
    const BenchInput& in = c.input;
    out << '\n'
        << in.label << ": " << in.path.filename().string() << ", "
        << Fixed(static_cast<double>(in.size) / (1 << 30), 2) << " GiB, " << in.entries
        << " entries in it, local chain ends at "
        << Fixed(100.0 * static_cast<double>(in.localChainEnd) / static_cast<double>(in.size), 1)
        << "%\n";
    PrintRow(out,
             {"step", "seconds", "per pass", "x cat", "x memchr", "x unzip", "x 7z", "goal"});
    PrintRow(out, {"cat FILE >/dev/null", Seconds(c.cat), "", "1.00", "", "", "", ""});
    PrintRow(out, {"memchr PK\\3\\4, 128 KiB reads (" + std::to_string(c.memchrHits) + " hits)",
                   Seconds(c.memchr), "", Ratio(c.memchr, c.cat), "1.00", "", "", ""});
    PrintRow(out,
             {"engine Find PK\\3\\4, no listener (" + std::to_string(c.engineSearchHits) + " hits)",
              Seconds(c.engineSearch), "", Ratio(c.engineSearch, c.cat),
              Ratio(c.engineSearch, c.memchr), "", "", ""});
    for (const ModeResult& m : c.modes) {
        const std::string mode = ModeName(m.mode);
        // The message replaces all of this mode's rows; the next mode is still printed.
        if (!m.error.empty()) {
            PrintRow(out, {mode + " open raised: " + m.error, "", "", "", "", "", "", ""});
            continue;
        }
        // A Quick open of 4.5 s over 2.25 passes counts as 2 s per pass, and that figure, not the
        // 4.5 s, is set against cat and memchr. The count is at least 1 while localChainEnd stays
        // within the file, so it can be divided by.
        const double passes = FullPassEquivalents(m.mode, in);
        const double perPass = m.open.seconds / passes;
        PrintRow(
            out,
            {mode + " open: " + std::to_string(m.open.entries) + " entries, " + Fixed(passes, 2) +
                 " passes, " + std::to_string(m.open.progressChanges) + " % changes",
             Seconds(m.open.seconds), Seconds(perPass), Ratio(perPass, c.cat),
             Ratio(perPass, c.memchr), "", "", Goal(perPass / c.memchr, kScanGoal, "memchr")});
        // Kept in a variable because the unzip, 7-Zip and goal cells are filled below only where
        // those tools were timed.
        Row extract{mode + " extract: " + std::to_string(m.extract.done) + " done, " +
                        std::to_string(m.extract.failed) + " failed",
                    Seconds(m.extract.seconds),
                    "",
                    Ratio(m.extract.seconds, c.cat),
                    "",
                    "",
                    "",
                    ""};
        if (c.unzip) {
            extract.vsUnzip = Ratio(m.extract.seconds, *c.unzip);
            extract.goal = Goal(m.extract.seconds / *c.unzip, kExtractGoal, "unzip");
        }
        // With both tools present the 7-Zip goal replaces the unzip one, while both ratios stay.
        // sevenZipOneThread is read without a check of its own, so it must be set whenever
        // sevenZip is.
        if (c.sevenZip) {
            extract.vsSevenZip = Ratio(m.extract.seconds, *c.sevenZip);
            extract.goal = Goal(m.extract.seconds / *c.sevenZip, kExtractGoal, "7z x") + ", " +
                           Ratio(m.extract.seconds, *c.sevenZipOneThread) + "x 7z x -mmt=1";
        }
        PrintRow(out, extract);
        // What each worker is held against: the analysis against the open, the save against open
        // plus extraction. With an open of 4 s and an extraction of 6 s, a save of 11 s is 1.10x
        // and meets the 1.2 goal.
        const double bareOpen = m.open.seconds;
        const double bareSave = m.open.seconds + m.extract.seconds;
        PrintRow(out, {mode + " analysis worker: " + std::to_string(m.analysis.rows) + " rows, " +
                           std::to_string(m.analysis.messages) + " messages",
                       Seconds(m.analysis.seconds), "", Ratio(m.analysis.seconds, c.cat), "", "", "",
                       Ratio(m.analysis.seconds, bareOpen) + "x open: " +
                           Goal(m.analysis.seconds / bareOpen, kWorkerGoal, "open")});
        std::string saveGoal = Ratio(m.save.seconds, bareSave) + "x open+extract: " +
                               Goal(m.save.seconds / bareSave, kWorkerGoal, "open+extract");
        if (c.bsdtar) {
            saveGoal += "; " + Ratio(m.save.seconds, *c.bsdtar) + "x bsdtar: " +
                        Goal(m.save.seconds / *c.bsdtar, in.bsdtarGoal, "bsdtar");
        }
        PrintRow(out, {mode + " save worker, Save All", Seconds(m.save.seconds), "",
                       Ratio(m.save.seconds, c.cat), "", "", "", saveGoal});
        // This goal is a time in seconds, not a ratio, so the verdict is built here; Goal would
        // write an x after the limit.
        PrintRow(out, {mode + " save worker, longest wait after Stop", Seconds(m.stopWait), "",
                       "", "", "", "",
                       std::string(m.stopWait <= kStopGoal ? "ok" : "MISS") + " (<=" +
                           Fixed(kStopGoal, 1) + " s)"});
        // The base is this mode's own Save All, for wall time and CPU time alike; only wall time
        // has a goal.
        if (m.repairedArchive) {
            const double seconds = m.repairedArchive->seconds;
            const double cpu = m.repairedArchive->cpuSeconds;
            PrintRow(out, {mode + " save worker, repaired archive, cpu " + Fixed(cpu, 3) +
                               " s (Save All " + Fixed(m.save.cpuSeconds, 3) + " s)",
                           Seconds(seconds), "", Ratio(seconds, c.cat), "", "", "",
                           Ratio(seconds, m.save.seconds) + "x Save All: " +
                               Goal(seconds / m.save.seconds, in.repairedArchiveGoal,
                                    "Save All") +
                               "; cpu " + Ratio(cpu, m.save.cpuSeconds) + "x Save All's"});
        }
    }
    if (c.commandLine) PrintCommandLine(out, in, *c.commandLine);
    if (c.unzip) {
        PrintRow(out, {"unzip -o -qq FILE -d DIR", Seconds(*c.unzip), "", Ratio(*c.unzip, c.cat),
                       "", "1.00", "", ""});
    }
    if (c.bsdtar) {
        PrintRow(out, {"bsdtar -xf FILE -C DIR", Seconds(*c.bsdtar), "", Ratio(*c.bsdtar, c.cat),
                       "", "", "", ""});
    }
    if (c.sevenZip) {
        PrintRow(out, {"7z x FILE -oDIR", Seconds(*c.sevenZip), "", Ratio(*c.sevenZip, c.cat), "",
                       "", "1.00", ""});
        // The one-thread run is divided by 7-Zip's run with its own choice of threads, so 2.00
        // here means that choice halved the time.
        PrintRow(out, {"7z x -mmt=1 FILE -oDIR", Seconds(*c.sevenZipOneThread), "",
                       Ratio(*c.sevenZipOneThread, c.cat), "", "",
                       Ratio(*c.sevenZipOneThread, *c.sevenZip), ""});
    }
}

}  // namespace

// Quick counts two local scans, the other mode one. With a file of 1000 bytes whose local chain
// ends at 750, the central scan adds 0.25, so Quick gives 2.25 and Advance 1.25. An empty file
// adds nothing, which avoids dividing by zero. localChainEnd must not exceed size.
double FullPassEquivalents(RepairMode mode, const BenchInput& input) {
    const double localScans = mode == RepairMode::Quick ? 2 : 1;
    const double afterChain = input.size == 0
                                  ? 0
                                  : static_cast<double>(input.size - input.localChainEnd) /
                                        static_cast<double>(input.size);
    return localScans + afterChain;
}

// (d') holds ten times (c)'s entries: its save may take at most 11 times the
// time and 10 times the memory, so that nothing grows faster than the entries.
void PrintGrowth(std::ostream& out, const std::vector<CaseResult>& cases) {
    // Takes the first case whose label starts with the prefix and that has command-line costs. The
    // pointer stays valid because cases is not changed here. The closing bracket in the prefix
    // keeps "(d)" and "(d')" apart.
    const auto find = [&cases](const std::string& prefix) -> const CaseResult* {
        for (const CaseResult& c : cases) {
            if (c.input.label.starts_with(prefix) && c.commandLine) return &c;
        }
        return nullptr;
    };
    const CaseResult* small = find("(c)");
    const CaseResult* million = find("(d')");
    // The comparison needs both cases, so a run with only one of them prints no growth line.
    if (small == nullptr || million == nullptr) return;
    const SaveComparison& a = *small->commandLine;
    const SaveComparison& b = *million->commandLine;
    // Larger case over smaller: 20 s against 2 s is 10x, within the limit of 11.
    const double time = b.cli.seconds / a.cli.seconds;
    const double cpu = b.cli.cpuSeconds / a.cli.cpuSeconds;
    const double peak = static_cast<double>(b.cli.peakBytes) / static_cast<double>(a.cli.peakBytes);
    out << "\n(d') against (c), tarnwick-cli's save: time " << Fixed(time, 2) << "x "
        << Goal(time, 11, "(c)") << ", cpu " << Fixed(cpu, 2) << "x, peak memory "
        << Fixed(peak, 2) << "x " << Goal(peak, 10, "(c)") << '\n';
}

// The notes at the end are fixed text, printed even for an empty list, so a change to a divisor or
// a row in PrintCase must be carried into them by hand.
void PrintResults(std::ostream& out, const std::vector<CaseResult>& cases) {
    for (const CaseResult& c : cases) PrintCase(out, c);
    PrintGrowth(out, cases);
    out << "\nTimes are the best of the runs, file in the page cache. Open rows: 'per pass' is "
           "the\n"
           "open's time divided by its whole-file pass equivalents (Quick: local scans 1 and 3,\n"
           "plus the central scan over the bytes after the local chain; Advance: the local scan\n"
           "plus that central scan; reading the entries found is charged to these passes), and\n"
           "their ratios are of the per-pass time. 'x cat' and 'x memchr' divide by those\n"
           "baselines on the same file; 'x unzip' divides the extraction (open excluded) by "
           "unzip,\n"
           "'x 7z' by 7-Zip's extraction with its own choice of threads (case (d), whose "
           "methods\n"
           "unzip does not read); the goal also gives the ratio to 7-Zip on one thread.\n"
           "Worker rows: the analysis and save workers as the dialogs run them, with a headless\n"
           "host, as a ratio to the bare engine open (analysis) and open plus extraction (save)\n"
           "of the same run (the analysis worker and the bare open timed in turns); on (a)\n"
           "and (c) the save worker also as a ratio to bsdtar -xf.\n"
           "The wait after Stop is the longest of five saves stopped at moments spread over\n"
           "the save's own time, from the request to the end of both threads.\n"
           "tarnwick-cli and bsdtar run in turns under /usr/bin/time -v, the cheapest run of\n"
           "each by CPU time (user+sys) kept, with its peak resident memory.\n"
           "Both workers search for the first local header signature block by block before\n"
           "the open, wherever in the file it lies. On (a) and (c) the save worker also writes\n"
           "the repaired archive, as a ratio to its Save All of the same run, in wall time and\n"
           "in CPU time (user+sys, both threads), the fairer measure on a loaded machine.\n";
}

}  // namespace kelvaro::bench
