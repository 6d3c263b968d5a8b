#include "analysis/analysis_worker.h"

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>

#include "analysis/activity_log.h"
#include "analysis/open_with_progress.h"
#include "analysis/run_state.h"
#include "analysis/signature_scan.h"
#include "engine/extraction/output_clash_check.h"
#include "engine/storage/joined_file.h"
#include "engine/records/zip_format.h"
#include "platform/filesystem.h"
#include "platform/large_pages.h"
#include "resources/fixed_texts.h"

namespace kelvaro {

namespace {

constexpr std::string_view kAlreadyOpen = "File is already open ,Please close the file";
constexpr std::string_view kHighlyCorrupted =
    "File is highly corrupted or version not supported.Recovery not possible.";
// Rows go to the preview in batches; a pause or stop hands over what is pending
// first. Each batch waits for the interface thread, which costs milliseconds on
// a busy desktop: a million rows take a few hundred batches, not thousands.
constexpr std::size_t kRowBatch = 4096;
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
    // From the end of the file name back: whichever of "P" and "K" comes
    // first is the later one in the name, and decides.
    for (auto at = entryName.rbegin(); at != entryName.rend(); ++at) {
        switch (*at) {
            case 'P': return true;
            case 'K': return false;
            case '\\':
            case '/': return true;
            default: break;
        }
    }
    return true;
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
    listed_ = 0;
    rowsShown_ = 0;
    pendingRows_.Clear();
    // The rows share the table: it outlives the archive's close for as long
    // as the preview shows them.
    const ListedEntries::Table table = archive_.SharedEntries();
    std::vector<std::uint32_t> listed;
    const std::optional<bool> mayNumber = SurveyNames(*table, listed);
    if (!mayNumber || !ListRows(table, listed, *mayNumber)) {
        archive_.CloseArchive(true);
        return Outcome::Stopped;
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

std::optional<bool> AnalysisWorker::SurveyNames(const std::vector<CFileHeader>& table,
                                               std::vector<std::uint32_t>& listed) {
    // Every entry is numbered, listed or not, as the save will write them;
    // in nearly every archive no two come out as one path, and then none is
    // looked up on the way. One pass over the names tells that and which
    // entries are listed, so that the rows need not read the names again.
    OutputClashCheck clashes;
    clashes.Expect(table.size());
    platform::ReserveOnLargePages(listed, table.size());
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (!CheckPoint()) return std::nullopt;
        const std::string& name = table[i].fileName;
        if (IsListed(name)) listed.push_back(static_cast<std::uint32_t>(i));
        clashes.Add(name);
    }
    return clashes.MayClash();
}

bool AnalysisWorker::ListRows(const ListedEntries::Table& table,
                              const std::vector<std::uint32_t>& listed, bool mayNumber) {
    const int base = bar_;
    const std::size_t count = table->size();
    OutputNames planned;
    if (mayNumber) planned.Expect(count);
    auto nextListed = listed.begin();
    std::string name;
    for (std::size_t i = 0; i < count; ++i) {
        if (!CheckPoint()) return false;
        auto percent = static_cast<int>((i + 1) * 100 / count) + base;
        if (percent >= 100) percent = i + 1 < count ? 98 : 100;
        SetBar(percent);
        std::optional<std::string> numbered;
        if (mayNumber) {
            name = (*table)[i].fileName;
            UseBackslashes(name);
            numbered = archive_.NumberedOnOutput(i, name, planned);
        }
        if (nextListed == listed.end() || *nextListed != i) continue;
        ++nextListed;
        if (pendingRows_.Empty()) pendingRows_.UseTable(table);
        pendingRows_.Add(i, std::move(numbered));
        ++listed_;
        if (pendingRows_.Size() >= kRowBatch) FlushRows();
    }
    return true;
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
    if (pendingRows_.Empty()) return;
    host_.AppendRows(rowsShown_, pendingRows_);
    rowsShown_ += static_cast<int>(pendingRows_.Size());
    pendingRows_.Clear();
    host_.ShowListedCount(rowsShown_);
}

}  // namespace kelvaro
