/*
 * Opens and closes an archive, and reports on its entries, on those not recovered and on where the
 * file is cut. Opening reads the storage, then the central directory, then undoes transfer damage,
 * which may replace both with a corrected copy. OpenCopyOf takes over what another archive has
 * already read, with its settings. Names given out have backslashes, set on copies, so the
 * directory's own entries stay as read.
 */
#include "engine/extraction/zip_archive.h"

#include <algorithm>

#include "engine/decoders/isal_inflate_decoder.h"
#include "engine/records/entry_path.h"
#include "engine/records/zip_format.h"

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
    // Other modes leave the directory cleared and unread.
    if (openMode == 0 || openMode == 1) {
        centralDir_.Read(listener_);
        // Comes before the entries are counted, since a corrected copy may list more or fewer of
        // them.
        UndoTransferDamage();
        outputNames_->Expect(EntryCount());
    }
}

void CZipArchive::OpenCopyOf(const CZipArchive& other) {
    CloseArchive(true);
    // The other storage may hold a corrected copy, and the entries' offsets count in that; opening
    // the path again could give a file they do not fit.
    storage_.OpenSameFile(other.storage_);
    if (!storage_.IsOpen()) return;
    centralDir_.CopyEntries(other.centralDir_);
    limits_ = other.limits_;
    outputLimits_ = other.outputLimits_;
    fastInflate_ = other.fastInflate_;
    salvage_ = other.salvage_;
    placeholder_ = other.placeholder_;
    writesFiles_ = other.writesFiles_;
    existingFiles_ = other.existingFiles_;
    checkPoint_ = other.checkPoint_;
    links_ = other.links_;
    transfer_ = other.transfer_;
    lineEndsRestored_ = other.lineEndsRestored_;
    // Shared, not duplicated: both archives use one object until either is closed and takes a new
    // one.
    outputNames_ = other.outputNames_;
}

namespace {

void UseBackslashes(CFileHeader& entry) {
    // Qualified to reach the function that takes a name: an unqualified lookup would stop at this
    // one, which hides it.
    kelvaro::UseBackslashes(entry.fileName);
}

}  // namespace

// When the index is not valid, entry is left untouched.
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
        // The kind stays NotFound here; only the detail tells that the part is absent.
        if (found.why == UnrecoveredEntry::Why::OnMissingPart) {
            const SetPart& part = storage_.File().Set().parts.at(found.disk);
            entry.outcome.detail =
                "it starts on " + part.path.filename().string() + ", which is missing";
        }
    }
    return entries;
}

ArchiveStructure CZipArchive::Structure() const {
    ArchiveStructure structure;
    structure.length = storage_.Length();
    structure.found = centralDir_.Structure();
    structure.set = storage_.File().Set();
    structure.entries = EntryCount();
    structure.transfer = transfer_;
    for (const UnrecoveredEntry& lost : centralDir_.Unrecovered()) {
        if (lost.why != UnrecoveredEntry::Why::HeaderCut) {
            ++structure.notFound;
            continue;
        }
        CFileHeader entry = lost.header;
        UseBackslashes(entry);
        structure.cut = ArchiveStructure::Cut{structure.length, entry.fileName, true};
    }
    // A header cut by the end already tells where the archive stops, so the sizes are not
    // consulted.
    if (structure.cut) return structure;
    // The entry whose data, by its sizes, runs past the end of the file; the
    // last such one holds the end (an earlier one's sizes are wrong instead).
    std::optional<std::size_t> cutEntry;
    for (std::size_t index = 0; index < EntryCount(); ++index) {
        const CFileHeader& entry = centralDir_[index];
        if (entry.sizesUnknown) continue;
        const std::uint64_t dataStart = entry.localHeaderOffset + zip::kLocalHeaderSize +
                                        entry.fileNameLength + entry.extraFieldLength;
        // Data ending exactly at the file's end is whole. With a 30-byte header at 1000, an 8-byte
        // name, no extra field and 500 bytes of data, the end is 1538, so a file of 1200 bytes
        // cuts it. The sum saturates because a huge size would otherwise wrap round and seem to
        // fit.
        if (zip::SaturatingAdd(dataStart, entry.compressedSize) <= structure.length) continue;
        // Compared by offset, since the directory need not list entries in the order they lie in
        // the file.
        if (!cutEntry || centralDir_[*cutEntry].localHeaderOffset < entry.localHeaderOffset)
            cutEntry = index;
    }
    if (cutEntry) {
        CFileHeader entry;
        GetEntryInfo(*cutEntry, entry);
        structure.cut = ArchiveStructure::Cut{structure.length, entry.fileName, false};
    }
    return structure;
}

void CZipArchive::CloseArchive(bool /*discard*/) noexcept {
    AbandonEntry();
    outputFolders_.Clear();
    // Replaced rather than cleared, as an archive made by OpenCopyOf may still be using the old
    // object.
    outputNames_ = std::make_shared<OutputNames>();
    // Kept from entry to entry, as outputBuffer_ is.
    info_.input.Release();
    spareInflate_.reset();
    outputBuffer_.Release();
    centralDir_.Clear();
    transfer_ = {};
    lineEndsRestored_.clear();
    storage_.Close();
}

}  // namespace kelvaro
