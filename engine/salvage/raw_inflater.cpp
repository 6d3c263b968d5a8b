/*
 * Decompresses an entry's raw deflate data from any bit onward, as the output is asked for. The
 * constructor seeks to the byte holding that bit, hands over its leftover bits and the earlier
 * output as window, and picks zlib or the Deflate64 decoder by the variant's window size. Produce
 * then refills one input buffer from the source and runs the chosen decoder until the output is
 * full or finished_ is set, which nothing resets.
 */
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
                         std::span<const std::uint8_t> window, const DeflateVariant& variant)
    : source_(source), input_(kInputBytes), nextByte_(startBit / 8) {
    // Negative window bits select raw deflate, without header or checksum. This runs for Deflate64
    // too, so the destructor can always call inflateEnd.
    const int result = inflateInit2(&stream_, -MAX_WBITS);
    if (result != Z_OK) CZipException::Throw(result, {});
    // A start inside a byte: the decoder gets that byte's remaining bits first.
    const unsigned skipped = startBit % 8;
    std::uint8_t first = 0;
    if (skipped != 0) {
        if (source_.ReadAt(nextByte_, &first, 1) != 1) first = 0;
        // With startBit 21, byte 2 is read, its upper 3 bits (first >> 5) are handed over, and
        // reading goes on at byte 3.
        ++nextByte_;
    }
    if (variant.window > kWindowBytes) {
        deflate64_ = std::make_unique<Deflate64Inflater>();
        deflate64_->Resume(window, skipped != 0 ? std::uint32_t{first} >> skipped : 0u,
                           skipped != 0 ? 8 - skipped : 0u);
        return;
    }
    if (!window.empty()) {
        // Distances count back from the start, so the window's last bytes are the ones to keep.
        window = window.last(std::min(window.size(), kWindowBytes));
        inflateSetDictionary(&stream_, window.data(), static_cast<uInt>(window.size()));
    }
    if (skipped != 0) inflatePrime(&stream_, static_cast<int>(8 - skipped), first >> skipped);
}

RawInflater::~RawInflater() {
    inflateEnd(&stream_);
}

std::size_t RawInflater::Produce(std::span<std::uint8_t> output) {
    if (deflate64_) return ProduceDeflate64(output);
    std::size_t produced = 0;
    while (!finished_ && produced < output.size()) {
        if (stream_.avail_in == 0) {
            const std::size_t got = source_.ReadAt(nextByte_, input_.data(), input_.size());
            nextByte_ += got;
            stream_.next_in = input_.data();
            stream_.avail_in = static_cast<uInt>(got);
        }
        // avail_out is a uInt: a larger output is filled in several rounds.
        const std::size_t room = std::min<std::size_t>(output.size() - produced, UINT_MAX);
        stream_.next_out = output.data() + produced;
        stream_.avail_out = static_cast<uInt>(room);
        const uInt inputBefore = stream_.avail_in;
        const int result = inflate(&stream_, Z_NO_FLUSH);
        const std::size_t made = room - stream_.avail_out;
        produced += made;
        // At the end of the data, inflate may still have output to give; only a round that neither
        // reads nor writes ends the loop.
        const bool stuck = made == 0 && inputBefore == stream_.avail_in;
        ended_ = result == Z_STREAM_END;
        if (result == Z_STREAM_END || (result != Z_OK && result != Z_BUF_ERROR) || stuck) {
            finished_ = true;
        }
    }
    return produced;
}

std::size_t RawInflater::ProduceDeflate64(std::span<std::uint8_t> output) {
    using Result = Deflate64Inflater::Result;
    std::size_t produced = 0;
    while (produced < output.size()) {
        // Output is taken before finished_ is tested, so what the last Inflate call made is still
        // delivered.
        produced += deflate64_->TakeOutput(output.subspan(produced));
        if (produced == output.size() || finished_) break;
        if (pending_.empty()) {
            const std::size_t got = source_.ReadAt(nextByte_, input_.data(), input_.size());
            nextByte_ += got;
            pending_ = std::span<const std::uint8_t>(input_.data(), got);
            if (got == 0) finished_ = true;
        }
        const Result result = deflate64_->Inflate(pending_);
        ended_ = result == Result::End;
        if (result == Result::End || result == Result::DamagedData) finished_ = true;
    }
    return produced;
}

}  // namespace kelvaro
