#include "engine/scan/scan_reader.h"

#include <algorithm>
#include <cstring>

#include "engine/records/zip_exception.h"
#include "engine/storage/damage_tolerant_read.h"
#include "engine/storage/signature_search.h"

namespace kelvaro {

ScanReader::ScanReader(const CBigFile& file, std::string path)
    : ScanReader(file, std::move(path), BlockSizes{}) {}

ScanReader::ScanReader(const CBigFile& file, std::string path, BlockSizes sizes)
    : file_(file),
      path_(std::move(path)),
      length_(file.Length()),
      sizes_(sizes),
      nextBlock_(sizes.jump) {
    // Growing into reserved room moves nothing; a window that moved on every
    // doubling would fault in fresh pages each time, which costs more than the
    // reads it serves.
    window_.reserve(sizes.largest + zip::kDescriptorSize);
}

void ScanReader::Fill(std::uint64_t position, std::size_t n) {
    const std::uint64_t windowEnd = windowStart_ + windowSize_;
    const bool followsOn = windowSize_ > 0 && position >= windowStart_ && position <= windowEnd;
    nextBlock_ = followsOn ? std::min(nextBlock_ * 2, sizes_.largest) : sizes_.jump;
    // A header found at the start of a refill is read with the descriptor
    // bytes just before it: keep them in, or that look back would throw the
    // window away and start its growth again from the jump size.
    const std::uint64_t start = position - std::min<std::uint64_t>(position, zip::kDescriptorSize);
    const std::size_t behind = static_cast<std::size_t>(position - start);
    const std::size_t want = static_cast<std::size_t>(
        std::min<std::uint64_t>(std::max(n, nextBlock_) + behind, length_ - start));
    if (window_.size() < want) window_.resize(want);
    windowSize_ = ReadAroundDamage(file_, start, window_.data(), want, unreadable_);
    windowStart_ = start;
}

std::span<const std::uint8_t> ScanReader::View(std::uint64_t position, std::size_t n) {
    return Peek(position, n, n);
}

std::span<const std::uint8_t> ScanReader::Peek(std::uint64_t position, std::size_t minimum,
                                               std::size_t wanted) {
    if (position >= length_) return {};
    const std::uint64_t available = length_ - position;
    if (minimum > available) minimum = static_cast<std::size_t>(available);
    if (wanted > available) wanted = static_cast<std::size_t>(available);
    const bool inside =
        position >= windowStart_ && position - windowStart_ + minimum <= windowSize_;
    // Refill for the minimum only: the window's growth decides how far to read
    // ahead, so a search landing after a long jump reads a small block.
    if (!inside) Fill(position, minimum);
    const auto offset = static_cast<std::size_t>(position - windowStart_);
    // A file that shrank under the scan fills less than asked: the bytes
    // beyond what was read are left over from an earlier window.
    if (offset >= windowSize_) return {};
    return {window_.data() + offset, std::min(wanted, windowSize_ - offset)};
}

void ScanReader::ReadRecord(std::uint64_t position, std::span<std::uint8_t> record) {
    const auto bytes = View(position, record.size());
    if (bytes.empty()) {
        std::fill(record.begin(), record.end(), std::uint8_t{0});
        return;
    }
    if (bytes.size() < record.size()) CZipException::Throw(CZipException::kBadArchiveCode, path_);
    std::memcpy(record.data(), bytes.data(), record.size());
}

std::uint64_t ScanReader::Find(std::uint64_t from, std::uint64_t limit,
                               const zip::Signature& signature) {
    constexpr std::size_t kTail = sizeof(zip::Signature) - 1;
    while (from < limit) {
        const std::size_t want = static_cast<std::size_t>(
            std::min<std::uint64_t>(limit - from + kTail, std::max(sizes_.largest, kTail + 1)));
        // Search what the window holds; read on only for a whole signature.
        const auto bytes = Peek(from, kTail + 1, want);
        if (bytes.size() <= kTail) return limit;
        // Positions whose signature would run past the bytes in hand are
        // tested again from the next window.
        const auto starts =
            static_cast<std::size_t>(std::min<std::uint64_t>(bytes.size() - kTail, limit - from));
        const std::size_t hit = zip::FindSignature(bytes.first(starts + kTail), signature);
        if (hit != zip::kNotFound) return from + hit;
        from += starts;
    }
    return limit;
}

std::uint64_t ScanReader::FindHeader(std::uint64_t from) {
    const std::uint64_t local = Find(from, length_, zip::kLocalHeaderSignature);
    return Find(from, local, zip::kCentralHeaderSignature);
}

bool ScanReader::HeaderAt(std::uint64_t position) {
    const auto bytes = View(position, sizeof(zip::Signature));
    return bytes.size() == sizeof(zip::Signature) &&
           (zip::Matches(bytes.data(), zip::kLocalHeaderSignature) ||
            zip::Matches(bytes.data(), zip::kCentralHeaderSignature));
}

}  // namespace kelvaro
