#include "engine/decoders/isal_inflate_decoder.h"

#include <algorithm>
#include <climits>

namespace kelvaro {

IsalInflateDecoder::IsalInflateDecoder() : state_(std::make_unique_for_overwrite<inflate_state>()) {
    Restart();
}

void IsalInflateDecoder::Restart() {
    // The state is some 85 KiB, most of it buffers that the decoder fills
    // before it reads them: it is set up by isal_inflate_init alone, not
    // cleared first, which small entries would pay for each time.
    isal_inflate_init(state_.get());
    // Raw deflate data, with the CRC-32 (gzip's, which is ZIP's) of the output.
    state_->crc_flag = ISAL_GZIP_NO_HDR;
}

DecodeStep IsalInflateDecoder::Decode(std::span<const std::uint8_t> input,
                                      std::span<std::uint8_t> output) {
    inflate_state& state = *state_;
    state.next_in = const_cast<std::uint8_t*>(input.data());
    state.avail_in = static_cast<std::uint32_t>(std::min<std::size_t>(input.size(), UINT32_MAX));
    state.next_out = output.data();
    state.avail_out = static_cast<std::uint32_t>(std::min<std::size_t>(output.size(), UINT32_MAX));
    const std::uint32_t inputBefore = state.avail_in;
    const std::uint32_t outputBefore = state.avail_out;
    const int result = isal_inflate(&state);
    DecodeStep step{DecodeStep::Status::Progress, inputBefore - state.avail_in,
                    outputBefore - state.avail_out};
    if (result != ISAL_DECOMP_OK) {
        step.status = DecodeStep::Status::DamagedData;
    } else if (state.block_state == ISAL_BLOCK_FINISH) {
        step.status = DecodeStep::Status::End;
    }
    return step;
}

}  // namespace kelvaro
