/*
 * Decodes xz streams one after another through a single liblzma stream. When one ends, Decode
 * switches to gathering the bytes behind it in next_: a stream magic restarts liblzma, other bytes
 * give End. A failed start is kept in failed_, and every later call returns it.
 */
#include "engine/decoders/xz_decoder.h"

#include <algorithm>
#include <array>

namespace kelvaro {
namespace {

bool IsStreamMagic(std::span<const std::uint8_t> magic) {
    constexpr std::array<std::uint8_t, 6> kMagic{0xFD, '7', 'z', 'X', 'Z', 0x00};
    return std::equal(kMagic.begin(), kMagic.end(), magic.begin(), magic.end());
}

}  // namespace

XzDecoder::XzDecoder(const DecoderLimits& limits)
    : stream_(limits.maxMemory), next_(6, true, &IsStreamMagic) {
    // A failure here is reported by the first Decode.
    Start();
}

bool XzDecoder::Start() {
    // liblzma takes 0 as "no limit"; the smallest real limit is 1.
    const lzma_ret result =
        lzma_stream_decoder(stream_.Get(), std::max<std::uint64_t>(stream_.MaxMemory(), 1), 0);
    if (result != LZMA_OK) failed_ = LzmaStream::StatusOf(result);
    return !failed_;
}

DecodeStep XzDecoder::Decode(std::span<const std::uint8_t> input, std::span<std::uint8_t> output) {
    DecodeStep step;
    for (;;) {
        if (failed_) return {*failed_, step.consumed, step.produced};
        if (betweenStreams_) {
            step.consumed += next_.Take(input.subspan(step.consumed));
            // The input ran out before a verdict; betweenStreams_ stays set, so the next call goes
            // on gathering.
            if (next_.Result() == NextMember::Verdict::Undecided) return step;
            if (next_.Result() == NextMember::Verdict::None) {
                step.status = DecodeStep::Status::End;
                return step;
            }
            // The next round returns failed_ together with the counts reached so far.
            if (!Start()) continue;
            // The stream's first bytes, taken to tell it, go to liblzma first;
            // it keeps them with the rest of the stream's header.
            stream_.Decode(next_.Magic(), {});
            next_.Reset();
            betweenStreams_ = false;
        }
        const DecodeStep part =
            stream_.Decode(input.subspan(step.consumed), output.subspan(step.produced));
        step.consumed += part.consumed;
        step.produced += part.produced;
        if (part.status != DecodeStep::Status::End) {
            step.status = part.status;
            return step;
        }
        // The loop goes on because the same input may already hold padding or the next stream.
        betweenStreams_ = true;
    }
}

}  // namespace kelvaro
