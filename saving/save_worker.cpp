#include "saving/save_worker.h"

#include <ctime>
#include <numeric>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "analysis/activity_log.h"
#include "analysis/open_with_progress.h"
#include "analysis/signature_scan.h"
#include "engine/storage/joined_file.h"
#include "engine/extraction/run_ahead_check.h"
#include "engine/extraction/run_ahead_extraction.h"
#include "engine/records/entry_path.h"
#include "engine/records/zip_format.h"
#include "platform/file.h"
#include "platform/filesystem.h"
#include "platform/local_time.h"
#include "saving/destination_folder.h"

namespace kelvaro {

namespace {

constexpr int kCreepReports = 4000;
constexpr std::size_t kExtractionBufferSize = 65535;

// Lives for the whole run of the program; reset only when it reaches kCreepReports.
int creepCounter = 0;

void LogStep3Block() {
    for (const char* piece : {"\r\n", "\r\n",
                              "*************************** Step 3 :- Files "
                              "Saving********************************",
                              "\r\n", "\r\n", "Destination Files Path :", "\r\n",
                              "________________________", "\r\n", "\r\n"})
        AppendLog(piece);
}

// The bar after `steps` of `count` entries, the open having left it at base:
// only the last entry may reach 100, the others stop at 98.
int EntryProgress(std::size_t steps, std::size_t count, int base, bool lastEntry) {
    const int percent = static_cast<int>(steps * 100 / count) + base;
    if (percent < 100) return percent;
    return lastEntry ? 100 : 98;
}

// One line for each entry that was not written whole and verified, so that
// the user knows which files to distrust.
void LogNotRecovered(const SaveWorker::NotRecovered& entries) {
    for (const auto& [name, outcome] : entries) {
        AppendLog("\r\n");
        AppendLog("Not recovered whole :      ");
        AppendLog(name);
        AppendLog(outcome);
    }
}

// What became of an entry, as its log line ends: a salvaged file also tells
// how many of its bytes are placeholders, which the user must not take for
// the original's, and how many were kept unconfirmed, which may be wrong.
std::string LoggedOutcome(const ExtractionOutcome& outcome) {
    std::string text = std::string(" (") + OutcomeName(outcome.kind) +
                       (outcome.inRepairedArchive ? ", kept in the repaired archive)" : ")");
    if (outcome.kind == ExtractionOutcome::Kind::Salvaged) {
        text += ": " + std::to_string(outcome.placeholders) + " placeholder bytes, " +
                std::to_string(outcome.unconfirmed) + " unconfirmed bytes";
        if (outcome.bitCorrected) text += ", one damaged bit corrected";
    }
    return text;
}

void LogUnreadable(const std::vector<ByteRange>& ranges) {
    for (const ByteRange& range : ranges) {
        AppendLog("\r\n");
        AppendLog("Unreadable bytes :      ");
        AppendLog(std::to_string(range.begin) + "-" + std::to_string(range.end));
    }
}

}  // namespace

SaveWorker::SaveWorker(SaveHost& host, SaveControl& control, SaveRequest request,
                       CZipArchive& archive, Clock clock)
    : host_(host),
      control_(control),
      request_(std::move(request)),
      archive_(archive),
      clock_(std::move(clock)),
      mirrorsCurrent_(request_.mode == SaveMode::Current || request_.archiveCount == 1) {}

int SaveWorker::Run() {
    archive_.SetWritesFiles(request_.folders != ArchiveFolders::None);
    LogStep3Block();
    SetOverall(0);
    if (request_.mode == SaveMode::Current) {
        SetCurrent(0);
        host_.ShowArchiveNumber(1);
        host_.ShowArchiveCount(1);
        const auto archivePath =
            request_.archives.empty() ? std::filesystem::path() : request_.archives.front();
        host_.ShowArchive(archivePath);
        if (SaveIntoNewFolder(archivePath) == Outcome::Stopped) return 0;
        host_.SavingDone();
        return 1;
    }

    const int count = request_.archiveCount;
    host_.ShowArchiveCount(count);
    int done = 0;
    for (const auto& archivePath : request_.archives) {
        SetCurrent(0);
        host_.ShowArchiveNumber(done + 1);
        host_.ShowArchive(archivePath);
        const Outcome outcome = SaveIntoNewFolder(archivePath);
        if (outcome == Outcome::Stopped) return 0;
        ++done;
        if (outcome != Outcome::TooSmall && count > 1) SetOverall(done * 100 / count);
    }
    host_.SavingDone();
    return 1;
}

std::filesystem::path SaveWorker::MakeArchiveFolder(const std::filesystem::path& archivePath) {
    switch (request_.folders) {
        case ArchiveFolders::TimeStamped:
            return MakeDestinationFolder(request_.destination, platform::ToLocalTime(clock_()));
        case ArchiveFolders::NamedAfterArchive:
            return MakeNamedFolder(request_.destination, archivePath);
        case ArchiveFolders::Destination:
        case ArchiveFolders::RepairedArchive:
            return request_.destination;
        case ArchiveFolders::None:
            break;
    }
    return {};
}

SaveWorker::Outcome SaveWorker::SaveIntoNewFolder(const std::filesystem::path& archivePath) {
    if (request_.folders == ArchiveFolders::RepairedArchive)
        return SaveIntoRepairedArchive(archivePath);
    std::filesystem::path folder;
    try {
        folder = MakeArchiveFolder(archivePath);
    } catch (const platform::FileError& error) {
        // No other archive's folder stands in for it: its files would replace theirs.
        AppendLog("\r\n");
        AppendLog("Archive not saved, its folder cannot be made :      ");
        AppendLog(error.what());
        host_.ArchiveNotSaved(error.what());
        return Outcome::Skipped;
    }
    host_.ShowDestinationFolder(folder);
    return SaveArchive(archivePath, folder);
}

void SaveWorker::LogNotSaved(const std::string& why) {
    AppendLog("\r\n");
    AppendLog("Archive not saved :      ");
    AppendLog(why);
    host_.ArchiveNotSaved(why);
}

SaveWorker::Outcome SaveWorker::SaveIntoRepairedArchive(const std::filesystem::path& archivePath) {
    std::optional<RepairedArchive> repaired;
    try {
        repaired.emplace(request_.destination, archivePath);
    } catch (const platform::FileError& error) {
        LogNotSaved(error.what());
        return Outcome::Skipped;
    }
    host_.ShowDestinationFolder(repaired->Path());
    repaired_ = &*repaired;
    repairedError_.clear();
    const Outcome outcome = SaveArchive(archivePath, repaired->Path());
    repaired_ = nullptr;
    if (repaired->Finished()) {
        host_.RepairedArchiveWritten(repaired->Path());
    } else if (outcome == Outcome::Saved) {
        // An archive without one whole entry gets no empty archive.
        LogNotSaved(repairedError_.empty()
                        ? "no entry was recovered whole, no repaired archive is written"
                        : repairedError_);
    }
    return outcome;
}

SaveWorker::Outcome SaveWorker::SaveArchive(const std::filesystem::path& archivePath,
                                            const std::filesystem::path& folder) {
    AppendLog("\r\n");
    AppendLog(folder.empty() ? "Tested, nothing written :      " + archivePath.native()
                             : folder.native());
    // An archive that vanished since the run began ends the save: the user
    // sees the dialog stop where it is.
    if (!platform::Exists(archivePath)) return Outcome::Stopped;

    JoinedFile file;
    std::uint64_t length = 0;
    try {
        file = JoinedFile::OpenForReading(archivePath);
        length = file.Length();
    } catch (const platform::FileError&) {
        LogSkipped(archivePath);
        return Outcome::Skipped;
    }
    // A file that cannot hold one local header holds no entry.
    if (length < zip::kLocalHeaderSize) return Outcome::TooSmall;

    const SignatureScanResult scan = ScanForSignature(ReaderOf(file), length,
                                                      {[this] { return control_.CheckPoint(); },
                                                       [this](int percent) {
                                                           SetCurrent(percent);
                                                           if (OverallMirrorsCurrent())
                                                               SetOverall(percent);
                                                       }},
                                                      AfterReadError::MoveBarToEnd);
    file.Close();
    if (scan.kind == SignatureScanResult::Kind::Stopped) return Outcome::Stopped;
    // After a read error the open's own scan passes over the unreadable
    // stretch and looks on.
    if (scan.kind == SignatureScanResult::Kind::NotFound) return Outcome::Saved;
    return ExtractAll(archivePath, folder);
}

SaveWorker::Outcome SaveWorker::ExtractAll(const std::filesystem::path& archivePath,
                                           const std::filesystem::path& folder) {
    if (!control_.CheckPoint()) return Outcome::Stopped;
    const OpenOutcome opened =
        OpenWithProgress(archive_, archivePath, 0, [this](std::uint64_t done, std::uint64_t total) {
            return ReportSaveProgress(done, total);
        });
    if (opened == OpenOutcome::Stopped) return Outcome::Stopped;
    if (opened == OpenOutcome::Failed) {
        LogSkipped(archivePath);
        return Outcome::Skipped;
    }
    host_.ArchiveNamesRead(archive_.NameCodePage());

    host_.ArchiveOpened(archive_.Structure());
    NotRecovered notRecovered;
    // Inside an entry too, on either thread: Pause and Stop cannot wait for
    // the end of an entry of gigabytes.
    archive_.SetCheckPoint([this] { return control_.CheckPoint(); });
    const bool finished =
        repaired_ ? SaveRepairedEntries(notRecovered) : SaveEntries(folder, notRecovered);
    archive_.SetCheckPoint({});
    if (finished) ReportUnrecovered(notRecovered);
    const std::vector<ByteRange> unreadable = archive_.UnreadableRanges();
    archive_.CloseArchive(true);
    if (!finished) {
        // The files an entry stopped midway left behind are named before the
        // dialog's abort lines, with every other entry of this archive that
        // is not whole.
        LogNotRecovered(notRecovered);
        return Outcome::Stopped;
    }
    if (!unreadable.empty()) host_.ArchiveUnreadable(unreadable);
    LogNotRecovered(notRecovered);
    LogUnreadable(unreadable);
    return Outcome::Saved;
}

std::vector<std::size_t> SaveWorker::SelectedEntries() const {
    std::vector<std::size_t> selected;
    if (!request_.selects) {
        selected.resize(archive_.EntryCount());
        std::iota(selected.begin(), selected.end(), std::size_t{0});
        return selected;
    }
    CFileHeader entry;
    for (std::size_t index = 0; index < archive_.EntryCount(); ++index) {
        archive_.GetEntryInfo(index, entry);
        if (Selects(entry.fileName)) selected.push_back(index);
    }
    return selected;
}

// A file that could not have the name its entry maps to (another name in the
// archive maps to it too) is named in the log, so that the user finds it.
void SaveWorker::LogIfRenamed(const std::filesystem::path& folder, const std::string& entryName,
                              const std::filesystem::path& written) {
    if (written.empty()) return;
    // Compared as text first: the paths' components only when the texts differ.
    std::string& named = namedOutput_;
    AssignOutputPath(named, folder.native(), entryName);
    if (written.native() == named || written == std::filesystem::path(named)) return;
    AppendLog("\r\n");
    AppendLog("Saved under another name :      ");
    AppendLog(entryName + " as " + written.native());
}

void SaveWorker::ReportEntry(std::size_t index, const ExtractionOutcome& outcome,
                             const std::filesystem::path& folder, NotRecovered& notRecovered) {
    CFileHeader& entry = reported_;
    if (!archive_.GetEntryInfo(index, entry)) entry = CFileHeader{};
    host_.EntrySaved(index, entry, outcome);
    LogIfRenamed(folder, entry.fileName, outcome.outputPath);
    if (!outcome.IsVerified()) notRecovered.emplace_back(entry.fileName, LoggedOutcome(outcome));
}

void SaveWorker::ShowEntryProgress(std::size_t done, std::size_t count, int base,
                                   bool lastEntry) {
    const int percent = EntryProgress(done, count, base, lastEntry);
    if (request_.mode == SaveMode::Current) {
        SetCurrent(percent);
        SetOverall(percent);
        return;
    }
    if (OverallMirrorsCurrent()) SetOverall(percent);
    SetCurrent(percent);
}

void SaveWorker::ReportNotWritten(std::span<const std::size_t> entries, const std::string& why,
                                  const std::filesystem::path& folder,
                                  NotRecovered& notRecovered) {
    // Every entry left would fail as the last one did: one message, and
    // each is told as not written rather than tried.
    AppendLog("\r\n");
    AppendLog("Destination full, the entries left are not written :      ");
    AppendLog(why);
    ExtractionOutcome notWritten;
    notWritten.kind = ExtractionOutcome::Kind::NotWritten;
    notWritten.detail = why;
    for (const std::size_t index : entries) ReportEntry(index, notWritten, folder, notRecovered);
}

bool SaveWorker::SaveEntries(const std::filesystem::path& folder, NotRecovered& notRecovered) {
    const int base = current_;
    const std::vector<std::size_t> entries = SelectedEntries();
    const std::size_t count = entries.size();
    const bool current = request_.mode == SaveMode::Current;
    RunAheadExtraction extraction(archive_, folder, kExtractionBufferSize, entries);
    // Entries begun ahead of a stop end at their next block and are told, so
    // that the folder holds no file the user was not told of.
    const auto finishBegun = [&](std::size_t next) {
        for (const ExtractionOutcome& outcome : extraction.FinishBegun())
            ReportEntry(entries[next++], outcome, folder, notRecovered);
        return next;
    };
    for (std::size_t j = 0; j < count; ++j) {
        if (!control_.CheckPoint()) {
            finishBegun(j);
            return false;
        }
        if (current) ShowEntryProgress(j, count, base, j + 1 == count);
        const ExtractionOutcome outcome = extraction.Extract(entries[j]);
        ReportEntry(entries[j], outcome, folder, notRecovered);
        // Stopped inside, the last entry too: the save ends here.
        if (outcome.kind == ExtractionOutcome::Kind::Stopped) {
            finishBegun(j + 1);
            return false;
        }
        if (!current) ShowEntryProgress(j + 1, count, base, j + 1 == count);
        if (outcome.destinationFull) {
            const std::size_t position = finishBegun(j + 1);
            ReportNotWritten(std::span(entries).subspan(position), outcome.detail, folder,
                             notRecovered);
            break;
        }
    }
    return true;
}

bool SaveWorker::SaveRepairedEntries(NotRecovered& notRecovered) {
    RepairedArchive& repaired = *repaired_;
    const std::filesystem::path& path = repaired.Path();
    const int base = current_;
    const std::vector<std::size_t> entries = SelectedEntries();
    const std::size_t count = entries.size();
    const bool current = request_.mode == SaveMode::Current;
    // Large entries are decoded and checked on two threads; this one copies
    // them into the archive in their order.
    std::optional<RunAheadCheck> ahead;
    ahead.emplace(archive_, entries, kExtractionBufferSize, RunAheadExtraction::kRunAheadSize);
    bool stopped = false;
    for (std::size_t j = 0; j < count && !stopped; ++j) {
        stopped = !control_.CheckPoint();
        if (stopped) break;
        if (current) ShowEntryProgress(j, count, base, j + 1 == count);
        const std::optional<EntryCheck> checked = ahead->Take(j);
        archive_.WriteRepairedEntry(entries[j], repaired, kExtractionBufferSize,
                                    request_.includeDamaged, checked ? &*checked : nullptr);
        const ExtractionOutcome& outcome = archive_.LastOutcome();
        ReportEntry(entries[j], outcome, path, notRecovered);
        stopped = outcome.kind == ExtractionOutcome::Kind::Stopped;
        if (!current) ShowEntryProgress(j + 1, count, base, j + 1 == count);
        if (outcome.destinationFull) {
            ReportNotWritten(std::span(entries).subspan(j + 1), outcome.detail, path,
                             notRecovered);
            break;
        }
    }
    ahead.reset();
    // A stopped save keeps what it wrote, as files do: the entries written
    // so far make a whole archive.
    if (repaired.EntryCount() == 0) return !stopped;
    try {
        repaired.Finish(archive_.ArchiveComment());
    } catch (const platform::FileError& error) {
        repairedError_ = error.what();
    }
    return !stopped;
}

void SaveWorker::ReportUnrecovered(NotRecovered& notRecovered) {
    std::size_t index = archive_.EntryCount();
    for (const CZipArchive::Unrecovered& lost : archive_.UnrecoveredEntries()) {
        if (!Selects(lost.entry.fileName)) {
            ++index;
            continue;
        }
        host_.EntrySaved(index++, lost.entry, lost.outcome);
        notRecovered.emplace_back(lost.entry.fileName, LoggedOutcome(lost.outcome));
    }
}

int SaveWorker::ReportSaveProgress(std::uint64_t done, std::uint64_t total) {
    const auto shown = static_cast<std::uint64_t>(current_ < 0 ? 0 : current_);
    std::uint64_t percent = scanPercent_.Of(done, total);
    if (percent < shown) {
        if (++creepCounter >= kCreepReports) {
            percent = shown + 1;
            creepCounter = 0;
        } else {
            percent = shown;
        }
    }
    // Only the end of the open's last pass reaches 100; the entries still follow.
    const int bar = percent >= 100 ? 98 : static_cast<int>(percent);
    if (OverallMirrorsCurrent()) SetOverall(bar);
    SetCurrent(bar);
    if (!control_.CheckPoint()) throw WorkerStopped{};
    return 0;
}

void SaveWorker::LogSkipped(const std::filesystem::path& archivePath) {
    AppendLog("\r\n");
    AppendLog("File skipped, it cannot be read :      ");
    AppendLog(archivePath.native());
}

void SaveWorker::ShowCurrent(int percent) {
    current_ = percent;
    host_.SetCurrentProgress(percent);
}

void SaveWorker::ShowOverall(int percent) {
    overall_ = percent;
    host_.SetOverallProgress(percent);
}

}  // namespace kelvaro
