#include "engine/salvage/raw_inflater.h"

#include <algorithm>
#include <climits>

#include "engine/records/zip_exception.h"

namespace kelvaro {

namespace {
constexpr std::size_t kInputBytes = 64 * 1024;
constexpr std::size_t kWindowBytes = 32 * 1024;
}  // namespace

RawInflater::RawInflater(CompressedSource& source, std::uint64_t startBit,
                         std::span<const std::uint8_t> window)
    : source_(source), input_(kInputBytes), nextByte_(startBit / 8) {
    const int result = inflateInit2(&stream_, -MAX_WBITS);
    if (result != Z_OK) CZipException::Throw(result, {});
    if (!window.empty()) {
        window = window.last(std::min(window.size(), kWindowBytes));
        inflateSetDictionary(&stream_, window.data(), static_cast<uInt>(window.size()));
    }
    // A start inside a byte: hand zlib that byte's remaining bits first.
    const unsigned skipped = startBit % 8;
    if (skipped != 0) {
        std::uint8_t first = 0;
        if (source_.ReadAt(nextByte_, &first, 1) == 1) {
            inflatePrime(&stream_, static_cast<int>(8 - skipped), first >> skipped);
        }
        ++nextByte_;
    }
}

RawInflater::~RawInflater() {
    inflateEnd(&stream_);
}

std::size_t RawInflater::Produce(std::span<std::uint8_t> output) {
    std::size_t produced = 0;
    while (!finished_ && produced < output.size()) {
        if (stream_.avail_in == 0) {
            const std::size_t got = source_.ReadAt(nextByte_, input_.data(), input_.size());
            nextByte_ += got;
            stream_.next_in = input_.data();
            stream_.avail_in = static_cast<uInt>(got);
        }
        const std::size_t room = std::min<std::size_t>(output.size() - produced, UINT_MAX);
        stream_.next_out = output.data() + produced;
        stream_.avail_out = static_cast<uInt>(room);
        const uInt inputBefore = stream_.avail_in;
        const int result = inflate(&stream_, Z_NO_FLUSH);
        const std::size_t made = room - stream_.avail_out;
        produced += made;
        const bool stuck = made == 0 && inputBefore == stream_.avail_in;
        if (result == Z_STREAM_END || (result != Z_OK && result != Z_BUF_ERROR) || stuck) {
            finished_ = true;
        }
    }
    return produced;
}

}  // namespace kelvaro
