#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/records/entry_name_decoder.h"
#include "engine/records/file_header.h"
#include "engine/scan/open_progress.h"
#include "engine/scan/scan_findings.h"
#include "engine/storage/auto_buffer.h"
#include "engine/storage/zip_storage.h"

namespace kelvaro {

// The entry table of the open archive and the entry opened for extraction.
class CCentralDir {
  public:
    // Where an opened entry's data begins, and its sizes from there.
    struct DataExtent {
        std::uint64_t compressed = 0;
        std::uint64_t uncompressed = 0;
        std::uint64_t dataStart = 0;
    };

    CCentralDir(CZipStorage& storage, const EntryNameDecoder& names)
        : storage_(storage), names_(names) {}

    // Rebuilds the table of the archive just opened, in the repair mode in
    // force now, and reads its names in their code page. Raises CZipException (bad archive) for a
    // record cut by the end of the file, and passes on what the listener raises. Stretches of the
    // file that cannot be read are passed over and told (Unreadable).
    void Read(const OpenProgressListener& listener);
    void Clear() noexcept;
    // Takes what other's scan found as it stands, without a scan: the two
    // share one table, which neither changes until its next Read.
    void CopyEntries(const CCentralDir& other) { found_ = other.found_; }

    std::size_t EntryCount() const noexcept { return found_->entries.size(); }
    // The table, held beside its findings (CZipArchive::SharedEntries).
    std::shared_ptr<const std::vector<CFileHeader>> SharedEntries() const {
        return {found_, &found_->entries};
    }
    bool IsValidIndex(std::size_t index) const noexcept { return index < found_->entries.size(); }
    const CFileHeader& operator[](std::size_t index) const { return found_->entries[index]; }
    // The entries known of that are not in the table (ScanFindings).
    const std::vector<UnrecoveredEntry>& Unrecovered() const noexcept {
        return found_->unrecovered;
    }
    // The stretches of the archive that the scan could not read.
    const std::vector<ByteRange>& Unreadable() const noexcept { return found_->unreadable; }
    // What the scan saw of the archive's records beside the entries.
    const StructureFindings& Structure() const noexcept { return found_->structure; }
    // The code page the names that are not UTF-8 were read in.
    const std::string& NameCodePage() const noexcept { return found_->nameCodePage; }

    // Reads the entry's local header afresh and leaves the storage at the start
    // of its data. Raises bad archive for a header or extra field cut by the
    // end of the file.
    DataExtent OpenFile(std::size_t index);
    // Ends the opened entry; when it announced a data descriptor, the one after
    // its data must agree with it, else bad archive.
    void CloseFile();

  private:
    std::uint64_t StoredLengthUpToNextHeader(std::uint64_t dataStart, bool zip64);

    CZipStorage& storage_;
    const EntryNameDecoder& names_;
    // Never null; an empty table while no archive is read.
    static const std::shared_ptr<const ScanFindings>& NothingFound() noexcept;

    std::shared_ptr<const ScanFindings> found_ = NothingFound();
    std::size_t opened_ = 0;
    bool hasDescriptor_ = false;
    CAutoBuffer localExtraField_;
};

}  // namespace kelvaro
