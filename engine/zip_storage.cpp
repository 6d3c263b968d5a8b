/*
 * Opens the archive and passes reads and seeks on to the file, turning a failed open into a closed
 * storage and judging reads that come up short.
 */
#include "engine/zip_storage.h"

#include "engine/zip_exception.h"

namespace kelvaro {

void CZipStorage::Open(const std::filesystem::path& path, int /*openMode*/, int /*volumeFlag*/) {
    try {
        file_ = CBigFile::OpenForReading(path);
    } catch (const platform::FileError&) {
        // The throw comes before the assignment, so without this a file opened earlier would stay
        // open.
        file_.Close();
    }
}

std::size_t CZipStorage::Read(void* buffer, std::size_t n, bool allOrNothing) {
    const std::size_t count = file_.Read(buffer, n);
    if (count == 0 || count == n) return count;
    if (allOrNothing) CZipException::Throw(CZipException::kBadArchiveCode, Path());
    ShortRead = true;
    return count;
}

std::uint64_t CZipStorage::Seek(std::int64_t offset, CBigFile::Origin origin) {
    return file_.Seek(offset, origin);
}

}  // namespace kelvaro
