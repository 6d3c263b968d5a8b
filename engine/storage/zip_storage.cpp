#include "engine/storage/zip_storage.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "engine/records/zip_exception.h"

namespace kelvaro {
namespace {

// Large enough to hold the records and data of dozens of small entries; reads
// at least this large go straight to the caller's buffer.
constexpr std::size_t kWindowSize = 64 * 1024;

}  // namespace

template <typename OpenFile>
void CZipStorage::OpenWith(OpenFile open) {
    Close();
    try {
        file_ = open();
        window_.resize(kWindowSize);
    } catch (const platform::FileError&) {
        file_.Close();
    }
}

void CZipStorage::Open(const std::filesystem::path& path, int /*openMode*/, int /*volumeFlag*/) {
    OpenWith([&path] { return CBigFile::OpenForReading(path); });
}

void CZipStorage::OpenSameFile(const CZipStorage& other) {
    if (!other.IsOpen()) return Close();
    OpenWith([&other] { return other.file_.Duplicate(); });
}

void CZipStorage::Adopt(CBigFile file) {
    OpenWith([&file] { return std::move(file); });
}

void CZipStorage::Close() noexcept {
    file_.Close();
    position_ = 0;
    windowStart_ = 0;
    windowLength_ = 0;
}

std::size_t CZipStorage::Read(void* buffer, std::size_t n, bool allOrNothing) {
    const std::size_t count =
        ReadThroughWindow(static_cast<std::uint8_t*>(buffer), PresentPart(n));
    if (count == 0 || count == n) return count;
    if (allOrNothing) CZipException::Throw(CZipException::kBadArchiveCode, Path());
    ShortRead = true;
    return count;
}

std::size_t CZipStorage::PresentPart(std::size_t n) const {
    if (file_.Gaps().empty()) return n;
    return static_cast<std::size_t>(std::min<std::uint64_t>(n, file_.PresentFrom(position_)));
}

std::size_t CZipStorage::ReadThroughWindow(std::uint8_t* buffer, std::size_t n) {
    std::size_t count = 0;
    while (count < n) {
        const std::size_t left = n - count;
        if (position_ >= windowStart_ && position_ < windowStart_ + windowLength_) {
            const auto offset = static_cast<std::size_t>(position_ - windowStart_);
            const std::size_t part = std::min(left, windowLength_ - offset);
            std::memcpy(buffer + count, window_.data() + offset, part);
            count += part;
            position_ += part;
            // A window cut short by the end of the file has nothing after it.
            if (windowLength_ < kWindowSize && position_ == windowStart_ + windowLength_) break;
            continue;
        }
        if (left >= kWindowSize) {
            const std::size_t got = file_.ReadAt(position_, buffer + count, left);
            count += got;
            position_ += got;
            break;
        }
        if (!FillWindow()) {
            // The medium fails somewhere in the window: the bytes asked for
            // are read on their own, so that a bad stretch after them does
            // not cost them.
            const std::size_t got = file_.ReadAt(position_, buffer + count, left);
            count += got;
            position_ += got;
            break;
        }
        if (windowLength_ == 0) break;
    }
    return count;
}

bool CZipStorage::FillWindow() {
    windowStart_ = position_;
    windowLength_ = 0;
    try {
        windowLength_ = file_.ReadAt(position_, window_.data(), kWindowSize);
        return true;
    } catch (const platform::FileError&) {
        return false;
    }
}

std::uint64_t CZipStorage::Seek(std::int64_t offset, CBigFile::Origin origin) {
    const std::uint64_t from = origin == CBigFile::Origin::Begin ? 0 : position_;
    if (offset < 0 && static_cast<std::uint64_t>(-(offset + 1)) >= from) {
        throw platform::FileError("seek", file_.Path(), EINVAL);
    }
    position_ = from + static_cast<std::uint64_t>(offset);
    return position_;
}

}  // namespace kelvaro
