/*
 * Alternates between draining the inflater's buffer into the caller's output and decoding more
 * input into it, until one side runs out. The last result is kept between calls, so a stream's end
 * or damage is still reported when the output was too small to take the buffered bytes at once.
 */
#include "engine/decoders/deflate64_decoder.h"

namespace kelvaro {

Deflate64Decoder::Deflate64Decoder(const DecoderLimits& limits) {
    if (Deflate64Inflater::MemoryNeeded() <= limits.maxMemory)
        inflater_ = std::make_unique<Deflate64Inflater>();
}

DecodeStep Deflate64Decoder::Decode(std::span<const std::uint8_t> input,
                                    std::span<std::uint8_t> output) {
    using Result = Deflate64Inflater::Result;
    if (!inflater_) return {DecodeStep::Status::MemoryLimit, 0, 0};
    DecodeStep step;
    std::span<const std::uint8_t> rest = input;
    while (true) {
        step.produced += inflater_->TakeOutput(output.subspan(step.produced));
        // Bytes decoded before the end or the damage go out first; the
        // status follows with the last of them.
        if (inflater_->PendingOutput() > 0) break;
        if (last_ == Result::End) {
            step.status = DecodeStep::Status::End;
            break;
        }
        if (last_ == Result::DamagedData) {
            step.status = DecodeStep::Status::DamagedData;
            break;
        }
        // Nothing is pending here, as Inflate requires; a full output stops before more is
        // decoded.
        if (step.produced == output.size()) break;
        last_ = inflater_->Inflate(rest);
        if (last_ == Result::NeedInput && inflater_->PendingOutput() == 0) break;
    }
    // Inflate shortens rest as it reads: 100 bytes given and 30 left make 70 consumed.
    step.consumed = input.size() - rest.size();
    return step;
}

}  // namespace kelvaro
