#include "analysis/analysis_worker.h"

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>

#include "analysis/activity_log.h"
#include "analysis/open_with_progress.h"
#include "analysis/run_state.h"
#include "analysis/signature_scan.h"
#include "engine/storage/joined_file.h"
#include "engine/records/zip_format.h"
#include "platform/filesystem.h"
#include "resources/fixed_texts.h"

namespace kelvaro {

namespace {

constexpr std::string_view kAlreadyOpen = "File is already open ,Please close the file";
constexpr std::string_view kHighlyCorrupted =
    "File is highly corrupted or version not supported.Recovery not possible.";
// Rows go to the preview in batches; a pause or stop hands over what is pending first.
constexpr std::size_t kRowBatch = 256;
// Reports that lie behind the bar move it one point forward every this many,
// so that a long rescan of the file still shows life.
constexpr int kCreepReports = 2000;

// Lives for the whole run of the program, like the bar it nudges.
int creepCounter = 0;

// Names the parts of a split set, in the order they are read, after the
// archive's name.
void LogParts(const SplitSet& set) {
    AppendLog("Parts       :      ");
    const char* separator = "";
    for (const SetPart& part : set.parts) {
        AppendLog(separator);
        AppendLog(part.path.filename().native());
        if (!part.present) {
            AppendLog(" (missing)");
        } else if (part.lacking > 0) {
            AppendLog(" (cut short, " + std::to_string(part.lacking) + " bytes missing)");
        }
        separator = ", ";
    }
    AppendLog("\r\n");
}

}  // namespace

std::string OpenFailureText(int errorNumber) {
    // A folder, FIFO or device would never read as an archive (a FIFO would
    // block the scan for ever).
    if (errorNumber == EISDIR || errorNumber == ENXIO) {
        return "File cannot be read, it is not a regular file";
    }
    return std::string("File cannot be read, ") + std::strerror(errorNumber);
}

bool IsListed(std::string_view entryName) {
    if (entryName.empty()) return false;
    const auto slash = entryName.rfind('\\');
    const std::string_view fileName =
        slash == std::string_view::npos ? entryName : entryName.substr(slash + 1);
    const auto lastP = fileName.rfind('P');
    const auto lastK = fileName.rfind('K');
    if (lastK == std::string_view::npos) return true;
    return lastP != std::string_view::npos && lastP >= lastK;
}

AnalysisWorker::AnalysisWorker(AnalysisHost& host, WorkerControl& control, CZipArchive& archive)
    : host_(host), control_(control), archive_(archive) {}

int AnalysisWorker::Run() {
    const int number = host_.CurrentArchiveNumber();
    const std::filesystem::path path = SourceFileList().At(number - 1LL);
    AppendLog("File Number :      ");
    AppendLog(std::to_string(number));
    AppendLog("\r\n");
    AppendLog("File Name   :      ");
    AppendLog(path.native());
    AppendLog("\r\n");
    if (host_.RowCount() > 0) host_.ClearRows();
    bar_ = host_.Progress();

    const Outcome outcome = Analyse(path);
    if (outcome == Outcome::Stopped) return 0;
    if (outcome == Outcome::FinishedWithProgress) ReportAnalysisProgress(10, 10);
    host_.Finished();
    return 1;
}

// The archive is opened read-only and its permissions are left alone: a tool
// that only reads must not change its input.
AnalysisWorker::Outcome AnalysisWorker::Analyse(const std::filesystem::path& path) {
    if (!platform::Exists(path)) return Outcome::Finished;
    JoinedFile file;
    std::uint64_t length = 0;
    try {
        file = JoinedFile::OpenForReading(path);
        // Another process holding an exclusive lock is using the archive.
        if (!file.TryLockExclusive()) file.Close();
        if (file.IsOpen()) length = file.Length();
    } catch (const platform::FileError& error) {
        // Said plainly, not as a lock: only a lock is another program's doing.
        host_.Message(OpenFailureText(error.ErrorNumber()), AppCaption, NoticeIcon::Information);
        return Outcome::Finished;
    }
    if (!file.IsOpen()) {
        host_.Message(kAlreadyOpen, AppTitle, NoticeIcon::Question);
        return Outcome::Finished;
    }
    if (file.IsSplit()) LogParts(file.Set());
    // A file that cannot hold one local header holds no entry.
    if (length < zip::kLocalHeaderSize) return Outcome::Finished;

    // The first local header may lie behind any prefix (a self-extractor's
    // program, a damaged first sector): the save finds it there, so the
    // analysis looks as far.
    const SignatureScanResult scan = ScanForSignature(
        ReaderOf(file), length,
        {[this] { return CheckPoint(); }, [this](int percent) { SetBar(percent); }},
        AfterReadError::EndScan);
    file.Close();
    switch (scan.kind) {
        case SignatureScanResult::Kind::Stopped:
            return Outcome::Stopped;
        case SignatureScanResult::Kind::Found:
            return ListEntries(path, scan.position);
        // The open's own scan passes over an unreadable stretch and looks on.
        case SignatureScanResult::Kind::ReadError:
            return ListEntries(path, 0);
        case SignatureScanResult::Kind::NotFound:
            break;
    }
    host_.Message(kHighlyCorrupted, AppCaption, NoticeIcon::Information);
    return Outcome::FinishedWithProgress;
}

AnalysisWorker::Outcome AnalysisWorker::ListEntries(const std::filesystem::path& path,
                                                    std::uint64_t signatureOffset) {
    const OpenOutcome opened = OpenWithProgress(archive_, path, signatureOffset,
                                                [this](std::uint64_t done, std::uint64_t total) {
                                                    ReportAnalysisProgress(done, total);
                                                    if (!CheckPoint()) throw WorkerStopped{};
                                                    return 0;
                                                });
    if (opened == OpenOutcome::Stopped) return Outcome::Stopped;
    if (opened == OpenOutcome::Failed) {
        // A read error, or a record the engine cannot take: nothing can be
        // listed, and the user is told so in the words used for a bad archive.
        host_.Message(kHighlyCorrupted, AppCaption, NoticeIcon::Information);
        return Outcome::FinishedWithProgress;
    }

    host_.ArchiveOpened(archive_.Structure());
    const int base = bar_;
    const std::size_t count = archive_.EntryCount();
    listed_ = 0;
    rowsShown_ = 0;
    pendingRows_.clear();
    // Every entry is numbered, listed or not, as the save will write them;
    // in nearly every archive no two come out as one path, which one pass
    // over the names tells, and then none is looked up on the way.
    const std::optional<bool> mayNumber =
        archive_.MayNumberOnOutput([this] { return CheckPoint(); });
    if (!mayNumber) {
        archive_.CloseArchive(true);
        return Outcome::Stopped;
    }
    OutputNames planned;
    if (*mayNumber) planned.Expect(count);
    CFileHeader entry;
    for (std::size_t i = 0; i < count; ++i) {
        if (!CheckPoint()) {
            archive_.CloseArchive(true);
            return Outcome::Stopped;
        }
        if (!archive_.GetEntryInfo(i, entry)) continue;
        auto percent = static_cast<int>((i + 1) * 100 / count) + base;
        if (percent >= 100) percent = i + 1 < count ? 98 : 100;
        SetBar(percent);
        std::optional<std::string> numbered;
        if (*mayNumber) numbered = archive_.NumberedOnOutput(i, entry.fileName, planned);
        if (IsListed(entry.fileName)) {
            pendingRows_.push_back(EntryRow::FromHeader(entry));
            if (numbered) pendingRows_.back().name = std::move(*numbered);
            ++listed_;
            if (pendingRows_.size() >= kRowBatch) FlushRows();
        }
    }
    FlushRows();
    AppendLog("Number Of Files Extracted  :      ");
    AppendLog(std::to_string(listed_));
    AppendLog("\r\n");
    AppendLog("\r\n");
    AppendLog("\r\n");
    archive_.CloseArchive(true);
    return Outcome::FinishedWithProgress;
}

int AnalysisWorker::ReportAnalysisProgress(std::uint64_t done, std::uint64_t total) {
    const auto current = static_cast<std::uint64_t>(bar_);
    std::uint64_t percent = scanPercent_.Of(done, total);
    if (percent < current) {
        if (++creepCounter >= kCreepReports) {
            percent = current + 1;
            creepCounter = 0;
        } else {
            percent = current;
        }
    }
    SetBar(static_cast<int>(std::min<std::uint64_t>(percent, 99)));
    return 0;
}

bool AnalysisWorker::WaitAtCheckPoint() {
    FlushRows();
    return control_.CheckPoint();
}

void AnalysisWorker::ShowBar(int percent) {
    bar_ = percent;
    host_.SetProgress(percent);
}

void AnalysisWorker::FlushRows() {
    if (pendingRows_.empty()) return;
    host_.AppendRows(rowsShown_, pendingRows_);
    rowsShown_ += static_cast<int>(pendingRows_.size());
    pendingRows_.clear();
    host_.ShowListedCount(rowsShown_);
}

}  // namespace kelvaro
