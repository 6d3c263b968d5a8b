#include "engine/extraction/zip_archive.h"

#include <algorithm>

namespace kelvaro {

CZipArchive::CZipArchive(const std::string& codePage)
    : names_(codePage), centralDir_(storage_, names_) {}

CZipArchive::~CZipArchive() {
    CloseArchive(true);
}

void CZipArchive::OpenArchive(const std::filesystem::path& path, int openMode, int volumeFlag,
                              std::uint64_t /*startOffset*/) {
    extracting_ = false;
    storage_.Open(path, openMode, volumeFlag);
    if (!storage_.IsOpen()) return;
    centralDir_.Clear();
    if (openMode == 0 || openMode == 1) centralDir_.Read(listener_);
}

void CZipArchive::OpenCopyOf(const CZipArchive& other) {
    CloseArchive(true);
    storage_.OpenSameFile(other.storage_);
    if (!storage_.IsOpen()) return;
    centralDir_.CopyEntries(other.centralDir_);
    limits_ = other.limits_;
    outputLimits_ = other.outputLimits_;
    fastInflate_ = other.fastInflate_;
    salvage_ = other.salvage_;
    placeholder_ = other.placeholder_;
    links_ = other.links_;
    outputNames_ = other.outputNames_;
}

namespace {

void UseBackslashes(CFileHeader& entry) {
    std::replace(entry.fileName.begin(), entry.fileName.end(), '/', '\\');
}

}  // namespace

bool CZipArchive::GetEntryInfo(std::size_t index, CFileHeader& entry) const {
    if (!centralDir_.IsValidIndex(index)) return false;
    entry = centralDir_[index];
    UseBackslashes(entry);
    return true;
}

std::vector<CZipArchive::Unrecovered> CZipArchive::UnrecoveredEntries() const {
    std::vector<Unrecovered> entries;
    entries.reserve(centralDir_.Unrecovered().size());
    for (const UnrecoveredEntry& found : centralDir_.Unrecovered()) {
        Unrecovered& entry = entries.emplace_back(Unrecovered{found.header, {}});
        UseBackslashes(entry.entry);
        if (found.why == UnrecoveredEntry::Why::HeaderCut) {
            entry.outcome.kind = ExtractionOutcome::Kind::CutShort;
            entry.outcome.detail = "its local header is cut by the end of the file";
        } else {
            entry.outcome.kind = ExtractionOutcome::Kind::NotFound;
        }
    }
    return entries;
}

void CZipArchive::CloseArchive(bool /*discard*/) noexcept {
    AbandonEntry();
    outputFolders_.clear();
    outputNames_ = std::make_shared<OutputNames>();
    outputBuffer_.Release();
    centralDir_.Clear();
    storage_.Close();
}

}  // namespace kelvaro
