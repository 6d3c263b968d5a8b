#include "cli/console_hosts.h"

#include <algorithm>
#include <cstdio>
#include <iostream>

#include "cli/archive_summary.h"
#include "cli/terminal_text.h"

namespace kelvaro::cli {

namespace {

// The row's CRC-32 is the preview's decimal text; listings give it in hex.
std::string HexCrc(std::uint32_t crc) {
    char text[9];
    std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(crc));
    return text;
}

}  // namespace

ConsoleAnalysisHost::ConsoleAnalysisHost(ProgressLine& progress, ArchiveResult& result,
                                         int archiveNumber, int archiveCount,
                                         EntrySelection& selection, bool namesOnly)
    : progress_(progress),
      result_(result),
      archive_(EscapeControls(result.path.native())),
      number_(archiveNumber),
      count_(archiveCount),
      selection_(selection),
      namesOnly_(namesOnly) {}

void ConsoleAnalysisHost::AppendRows(int, const ListedEntries& rows) {
    progress_.Clear();
    for (std::size_t index = 0; index < rows.Size(); ++index) {
        const EntryRow row = rows.Row(index);
        if (!selection_.Picks(row.name)) continue;
        std::cout << EscapeControls(SlashSeparated(row.name));
        if (!namesOnly_) {
            // Sizes, ratio and time, as the preview shows them.
            for (std::size_t column = 1; column <= 4; ++column)
                std::cout << '\t' << EscapeControls(row.Text(column));
            std::cout << '\t' << HexCrc(row.crc32);
        }
        std::cout << '\n';
        ++rows_;
    }
    std::cout.flush();
}

void ConsoleAnalysisHost::SetProgress(int percent) {
    progress_.Show("Scanning " + std::to_string(number_) + "/" + std::to_string(count_) + " " +
                   EscapeControls(result_.path.filename().native()) + "  " +
                   std::to_string(percent) + "%");
}

void ConsoleAnalysisHost::ArchiveOpened(const ArchiveStructure& structure) {
    result_.diagnosis = Diagnose(structure);
}

void ConsoleAnalysisHost::Message(std::string_view text, std::string_view, NoticeIcon) {
    progress_.Clear();
    std::cerr << "tarnwick-cli: " << archive_ << ": " << EscapeControls(text) << '\n';
}

ConsoleSaveHost::ConsoleSaveHost(ProgressLine& progress, std::vector<ArchiveResult*> queue,
                                 Verbosity verbosity, EntrySelection& selection, std::string doing)
    : progress_(progress),
      queue_(std::move(queue)),
      verbosity_(verbosity),
      selection_(selection),
      doing_(std::move(doing)) {}

// The save moves its bars back at times (its open's passes report from the
// start again, and the bar stops at 98 until the last entry): the line
// shows the furthest point reached.
void ConsoleSaveHost::SetCurrentProgress(int percent) {
    current_ = std::max(current_, percent);
    Redraw();
}

void ConsoleSaveHost::SetOverallProgress(int percent) {
    overall_ = std::max(overall_, percent);
    Redraw();
}

// The save shows each of its archives once, in the order it was given them.
void ConsoleSaveHost::ShowArchive(const std::filesystem::path& archive) {
    FinishArchive();
    if (started_ < queue_.size()) {
        saving_ = queue_[started_++];
        saving_->saved = true;
    }
    archiveName_ = EscapeControls(archive.filename().native());
    opened_ = false;
    current_ = 0;
    Redraw();
}

void ConsoleSaveHost::ShowDestinationFolder(const std::filesystem::path& folder) {
    // A repaired archive is named once it is finished.
    if (saving_ && !saving_->intoRepairedArchive) saving_->folder = folder;
}

void ConsoleSaveHost::RepairedArchiveWritten(const std::filesystem::path& path) {
    if (saving_) saving_->repairedArchive = path;
}

void ConsoleSaveHost::ArchiveOpened(const ArchiveStructure& structure) {
    opened_ = true;
    if (!saving_) return;
    saving_->diagnosis = Diagnose(structure);
    // Room for every entry at once: a table grown by doubling may hold twice
    // what it needs at its peak.
    if (selection_.PicksAll()) saving_->entries.Reserve(structure.entries);
}

void ConsoleSaveHost::EntrySaved(std::size_t index, const CFileHeader& entry,
                                 const ExtractionOutcome& outcome) {
    if (!saving_) return;
    saving_->entries.Add(index, entry, outcome, saving_->folder);
    if (verbosity_ != Verbosity::Verbose) return;
    progress_.Clear();
    const std::filesystem::path& written = outcome.outputPath;
    std::cerr << "  "
              << EscapeControls(written.empty() ? SlashSeparated(entry.fileName) : written.native())
              << ": " << EscapeControls(DescribeOutcome(outcome)) << '\n';
}

void ConsoleSaveHost::ArchiveNotSaved(const std::string& why) {
    if (saving_) saving_->saveError = why;
}

void ConsoleSaveHost::ArchiveNamesRead(const std::string& codePage) {
    if (saving_) saving_->nameCodePage = codePage;
}

void ConsoleSaveHost::ArchiveUnreadable(std::span<const ByteRange> ranges) {
    if (saving_) saving_->unreadable.assign(ranges.begin(), ranges.end());
}

void ConsoleSaveHost::SavingDone() {
    FinishArchive();
    done_ = true;
    progress_.Clear();
}

void ConsoleSaveHost::FinishArchive() {
    if (!saving_) return;
    progress_.Clear();
    const std::vector<std::string> unmatched = selection_.TakeUnmatched();
    if (verbosity_ != Verbosity::Quiet || saving_->Status(true) != ExitStatus::Success) {
        WriteUnmatched(std::cerr, *saving_, unmatched);
        WriteSaveSummary(std::cerr, *saving_);
    }
    saving_ = nullptr;
}

void ConsoleSaveHost::Redraw() {
    // The bars are set before the first archive is named.
    if (!saving_) return;
    progress_.Show((opened_ ? doing_ : std::string("Scanning")) + " " + std::to_string(number_) +
                   "/" + std::to_string(count_) + " " + archiveName_ + "  " +
                   std::to_string(current_) + "%  overall " + std::to_string(overall_) + "%");
}

}  // namespace kelvaro::cli
