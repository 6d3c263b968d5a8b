#include "analysis/signature_scan.h"

#include <algorithm>
#include <array>
#include <optional>

#include "engine/records/zip_format.h"
#include "engine/storage/signature_search.h"
#include "engine/storage/joined_file.h"

namespace kelvaro {

namespace {

constexpr std::uint64_t kSignatureSize = zip::kLocalHeaderSignature.size();
constexpr std::uint64_t kNoEnd = ~std::uint64_t{0};

int PercentAt(std::uint64_t position, std::uint64_t length) {
    return static_cast<int>(position * 100 / length);
}

// The first position whose percentage is above `percent`, that is
// ceil((percent + 1) × length / 100), split so that it cannot overflow.
std::uint64_t FirstPositionAbove(int percent, std::uint64_t length) {
    const auto step = static_cast<std::uint64_t>(percent) + 1;
    return length / 100 * step + (length % 100 * step + 99) / 100;
}

// What the search between two visible steps of the scan met first.
struct Finding {
    enum class Kind { Nothing, Signature, ReadError, Stopped };
    Kind kind = Kind::Nothing;
    std::uint64_t position = 0;
};

// Searches the file block by block, keeping the block last read.
class BlockSearch {
  public:
    BlockSearch(const ScanReader& read, std::uint64_t length, std::size_t blockSize,
                const std::function<bool()>& checkPoint)
        : read_(read), length_(length), checkPoint_(checkPoint), block_(blockSize) {}

    // The first position in [from, to) that holds the signature or whose
    // four bytes cannot be read. The check point has been passed at `from`;
    // it is passed again before each block read further on.
    Finding Search(std::uint64_t from, std::uint64_t to) {
        std::uint64_t position = from;
        while (position < to) {
            // A file cut short since its length was taken: the four bytes at
            // a position beyond its end are never all there.
            if (position + kSignatureSize > dataEnd_) return {};
            const std::uint64_t blockEnd = blockStart_ + blockBytes_;
            if (position < blockStart_ || position + kSignatureSize > blockEnd) {
                if (position > from && !checkPoint_()) return {Finding::Kind::Stopped, position};
                if (!Fill(position)) {
                    // Which position fails is found as the loop over every
                    // position would find it, with a four-byte read each.
                    const std::uint64_t blockLast = std::min(to, position + block_.size());
                    const Finding found = SearchEachPosition(position, blockLast);
                    if (found.kind != Finding::Kind::Nothing) return found;
                    position = blockLast;
                }
                continue;
            }
            // Every position whose four bytes lie in the block, up to `to`.
            const std::uint64_t spanEnd = std::min(to - 1 + kSignatureSize, blockEnd);
            const std::span<const std::uint8_t> span(block_.data() + (position - blockStart_),
                                                     spanEnd - position);
            const std::size_t hit = zip::FindSignature(span, zip::kLocalHeaderSignature);
            if (hit != zip::kNotFound) return {Finding::Kind::Signature, position + hit};
            position = spanEnd - kSignatureSize + 1;
        }
        return {};
    }

  private:
    // Reads the block at position; false when the read fails. A positioned
    // read at p takes the bytes p to p + 3, so the scan of positions below
    // the length never asks for more than length + 3 bytes.
    bool Fill(std::uint64_t position) {
        const std::size_t wanted = static_cast<std::size_t>(
            std::min<std::uint64_t>(block_.size(), length_ + kSignatureSize - 1 - position));
        blockStart_ = position;
        blockBytes_ = 0;
        try {
            blockBytes_ = read_(position, std::span(block_.data(), wanted));
        } catch (const platform::FileError&) {
            return false;
        }
        if (blockBytes_ < wanted) dataEnd_ = position + blockBytes_;
        return true;
    }

    Finding SearchEachPosition(std::uint64_t from, std::uint64_t to) {
        std::array<std::uint8_t, kSignatureSize> bytes{};
        for (std::uint64_t position = from; position < to; ++position) {
            std::size_t got = 0;
            try {
                got = read_(position, bytes);
            } catch (const platform::FileError&) {
                return {Finding::Kind::ReadError, position};
            }
            if (got == kSignatureSize && zip::Matches(bytes.data(), zip::kLocalHeaderSignature))
                return {Finding::Kind::Signature, position};
        }
        return {};
    }

    const ScanReader& read_;
    std::uint64_t length_;
    const std::function<bool()>& checkPoint_;
    std::vector<std::uint8_t> block_;
    std::uint64_t blockStart_ = 0;
    std::uint64_t blockBytes_ = 0;
    std::uint64_t dataEnd_ = kNoEnd;  // where a short read found the end of the file
};

}  // namespace

SignatureScanResult ScanForSignature(const ScanReader& read, std::uint64_t length,
                                     const ScanSteps& steps, AfterReadError afterReadError,
                                     std::size_t blockSize) {
    using Kind = SignatureScanResult::Kind;
    BlockSearch search(read, length, std::max<std::size_t>(blockSize, kSignatureSize),
                       steps.checkPoint);
    std::optional<std::uint64_t> failedAt;
    std::uint64_t nextChange = 0;
    // Each turn is one visible step: position 0, a position where the
    // percentage changes, or the last position; the search covers the
    // positions up to the next one.
    for (std::uint64_t position = 0; position < length;) {
        if (!steps.checkPoint()) return {Kind::Stopped, 0};
        if (position == nextChange) {
            const int percent = PercentAt(position, length);
            steps.showPercent(percent);
            nextChange = FirstPositionAbove(percent, length);
        }
        const std::uint64_t last = length - 1;
        const std::uint64_t next = position < last ? std::min(nextChange, last) : length;
        if (!failedAt) {
            const Finding found = search.Search(position, next);
            if (found.kind == Finding::Kind::Stopped) return {Kind::Stopped, 0};
            if (found.kind != Finding::Kind::Nothing) {
                // The loop passes its check point at that position before it reads there.
                if (found.position != position && !steps.checkPoint()) return {Kind::Stopped, 0};
                if (found.kind == Finding::Kind::Signature) return {Kind::Found, found.position};
                if (afterReadError == AfterReadError::EndScan)
                    return {Kind::ReadError, found.position};
                failedAt = found.position;
            }
        }
        position = next;
    }
    if (failedAt) return {Kind::ReadError, *failedAt};
    return {Kind::NotFound, 0};
}

ScanReader ReaderOf(const JoinedFile& file) {
    return [&file](std::uint64_t position, std::span<std::uint8_t> into) {
        return file.ReadAt(position, into.data(), into.size());
    };
}

}  // namespace kelvaro
