/*
 * Writes the fixed sections of the activity log: session header, run settings, analysis header and
 * repair mode. Each function sends its text through AppendLog in reading order, with LineBreaks
 * supplying the line ends between the pieces. No state is kept here between calls, so the sections
 * stand in the log in the order in which the functions are called.
 */
#include "app/run_log.h"

#include <string>

#include "analysis/activity_log.h"
#include "resources/fixed_texts.h"

namespace kelvaro {
namespace {

// The first break ends the current line and each further one adds an empty line, so a count of 2
// leaves one blank line.
void LineBreaks(int count) {
    for (int i = 0; i < count; ++i) AppendLog("\r\n");
}

// Any mode other than Advance is logged as Quick Repair, so a further mode would need a case of
// its own.
std::string_view ModeText(RepairMode mode) {
    return mode == RepairMode::Advance ? "Advance  Repair" : "Quick Repair";
}

}  // namespace

void LogStartHeader(const std::tm& localTime) {
    LineBreaks(4);
    AppendLog("********************************* Start Log File ********************************");
    LineBreaks(2);
    AppendLog("******************************Kelvaro*****************************");
    LineBreaks(2);
    AppendLog(VersionText);
    LineBreaks(1);
    // std::tm counts months from 0 and years from 1900: mday 5, mon 0 and year 124 give
    // "5\1\2024".
    AppendLog("Date    " + std::to_string(localTime.tm_mday) + "\\" +
              std::to_string(localTime.tm_mon + 1) + "\\" +
              std::to_string(localTime.tm_year + 1900));
    LineBreaks(1);
    AppendLog("Time    " + std::to_string(localTime.tm_hour) + ":" +
              std::to_string(localTime.tm_min) + ":" + std::to_string(localTime.tm_sec));
    LineBreaks(2);
    AppendLog("************************* Step 1 :- Source Files Selection ***********************");
    LineBreaks(2);
}

void LogRunSettings(const std::vector<std::filesystem::path>& sources, RepairMode mode,
                    bool skipPreview) {
    AppendLog("Source Files :");
    LineBreaks(1);
    AppendLog("______________");
    LineBreaks(2);
    int number = 0;
    // Numbers start at 1 in each call, so a first source /a/b.zip gives the line "1-   /a/b.zip".
    for (const std::filesystem::path& source : sources) {
        AppendLog(std::to_string(++number));
        AppendLog("-");
        AppendLog("   ");
        AppendLog(source.string());
        LineBreaks(1);
    }
    LineBreaks(2);
    AppendLog("Repair Mode  :      ");
    AppendLog(ModeText(mode));
    LineBreaks(1);
    AppendLog("______________");
    LineBreaks(2);
    AppendLog("Skip Preview Status :");
    AppendLog("    ");
    AppendLog(skipPreview ? "TRUE" : "FALSE");
    LineBreaks(1);
    // No break follows, because the two sections below open with breaks of their own.
    AppendLog("____________________");
}

void LogAnalysisHeader(int totalFileCount) {
    LineBreaks(2);
    AppendLog("************************* Step 2 :- Analysis Of Files*****************************");
    LineBreaks(2);
    AppendLog("Total Files Count :");
    AppendLog("    ");
    AppendLog(std::to_string(totalFileCount));
    LineBreaks(1);
    AppendLog("___________________");
    LineBreaks(2);
}

void LogRepairModeChoice(RepairMode mode) {
    LineBreaks(2);
    AppendLog("Repair Mode  :      ");
    AppendLog(ModeText(mode));
    LineBreaks(1);
    AppendLog("______________");
    LineBreaks(1);
}

}  // namespace kelvaro
