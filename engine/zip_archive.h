#pragma once

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <unordered_set>

#include "engine/auto_buffer.h"
#include "engine/central_dir.h"
#include "engine/entry_name_decoder.h"
#include "engine/file_header.h"
#include "engine/open_progress.h"
#include "engine/repair_state.h"
#include "engine/zip_exception.h"
#include "engine/zip_storage.h"

namespace kelvaro {

// The decompression state of the entry being extracted.
struct CZipInternalInfo {
    static constexpr std::size_t kInputBufferSize = 16384;
    CAutoBuffer input;
    z_stream stream{};
    std::uint64_t compressedLeft = 0;
    std::uint64_t uncompressedLeft = 0;
};

// The one way into the archive engine: open an archive (its entry table is
// rebuilt by scanning the whole file), hand out copies of its entries, write
// entries out as files, close it. Used from one thread at a time.
class CZipArchive {
public:
    // codePage names the legacy code page of names that are not UTF-8 (an
    // iconv name; CP1252 when empty or unknown).
    explicit CZipArchive(const std::string& codePage = {});
    CZipArchive(const CZipArchive&) = delete;
    CZipArchive& operator=(const CZipArchive&) = delete;
    ~CZipArchive();

    // Opens the archive read-only and rebuilds its entry table in the repair
    // mode in force. A file that cannot be opened gives no entries and no
    // error. Raises CZipException (bad archive) for a record cut by the end of
    // the file and passes on file errors and what the progress listener
    // raises; the caller must then close the archive. startOffset is unused:
    // the scans always start at byte 0.
    void OpenArchive(const std::filesystem::path& path, int openMode, int volumeFlag,
                     std::uint64_t startOffset);
    std::size_t EntryCount() const noexcept { return centralDir_.EntryCount(); }
    // Copies the entry, its name with "\" separators; false for a bad index.
    bool GetEntryInfo(std::size_t index, CFileHeader& entry) const;
    // Writes the entry under destinationFolder at its relative path, as much
    // of its data as decompresses. True when written, written in part, or
    // passed over by the skip rules; false when not started. Raises
    // CZipException for an unsupported method, a cut local header, a
    // disagreeing data descriptor (after the file is written) or a
    // decompressor that cannot start, and passes on file errors.
    bool ExtractEntry(std::size_t index, const std::filesystem::path& destinationFolder,
                      std::size_t bufferSize);
    // Forgets the entries and closes the file, abandoning an entry left open.
    void CloseArchive(bool discard) noexcept;

    // Installed by the caller right before OpenArchive and removed after it.
    void SetOpenProgressListener(OpenProgressListener listener) {
        listener_ = std::move(listener);
    }

    bool DecompressFailed = false;

private:
    bool OpenEntry(std::size_t index);
    std::size_t ReadEntryData(std::uint8_t* buffer, std::size_t size);
    bool CloseEntry(const std::filesystem::path& outputPath);
    void AbandonEntry() noexcept;
    void EndDecompressor() noexcept;

    static void* Allocate(void* opaque, unsigned count, unsigned size);
    static void Free(void* opaque, void* block);

    EntryNameDecoder names_;
    CZipStorage storage_;
    CCentralDir centralDir_;
    CZipInternalInfo info_;
    OpenProgressListener listener_;
    bool extracting_ = false;
    bool inflating_ = false;
    bool untilStreamEnd_ = false;
    std::uint16_t method_ = 0;
    std::time_t entryTime_ = 0;
    // Blocks the decompressor holds, released at destruction if an entry was
    // abandoned with its stream still open.
    std::unordered_set<void*> allocations_;
};

}  // namespace kelvaro
