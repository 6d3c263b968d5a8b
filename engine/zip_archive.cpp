/*
 * Opens an archive and fills its entry table, hands out copies of the entries, and closes it
 * again. Allocate and Free are the decompressor's memory callbacks and keep allocations_ equal to
 * the blocks still held.
 */
#include "engine/zip_archive.h"

#include <algorithm>
#include <cstdlib>

namespace kelvaro {

CZipArchive::CZipArchive(const std::string& codePage)
    : names_(codePage), centralDir_(storage_, names_) {}

CZipArchive::~CZipArchive() {
    CloseArchive(true);
    // This has to follow CloseArchive: a block given back through Free has left the set by then
    // and is not freed twice.
    for (void* block : allocations_) std::free(block);
}

void CZipArchive::OpenArchive(const std::filesystem::path& path, int openMode, int volumeFlag,
                              std::uint64_t /*startOffset*/) {
    extracting_ = false;
    storage_.Open(path, openMode, volumeFlag);
    if (!storage_.IsOpen()) return;
    centralDir_.Clear();
    if (openMode == 0 || openMode == 1) centralDir_.Read(listener_);
}

bool CZipArchive::GetEntryInfo(std::size_t index, CFileHeader& entry) const {
    if (!centralDir_.IsValidIndex(index)) return false;
    entry = centralDir_[index];
    // The change is made in the caller's copy: a/b.txt becomes a\b.txt there.
    std::replace(entry.fileName.begin(), entry.fileName.end(), '/', '\\');
    return true;
}

void CZipArchive::CloseArchive(bool /*discard*/) noexcept {
    AbandonEntry();
    centralDir_.Clear();
    storage_.Close();
}

void* CZipArchive::Allocate(void* opaque, unsigned count, unsigned size) {
    void* block = std::calloc(count, size);
    // A failed calloc is returned as null and not recorded.
    if (block != nullptr) static_cast<CZipArchive*>(opaque)->allocations_.insert(block);
    return block;
}

void CZipArchive::Free(void* opaque, void* block) {
    static_cast<CZipArchive*>(opaque)->allocations_.erase(block);
    std::free(block);
}

}  // namespace kelvaro
