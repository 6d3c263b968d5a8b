/*
 * Copies input to output unchanged, up to the shorter of the two.
 */
#include "engine/decoders/stored_decoder.h"

#include <algorithm>
#include <cstring>

namespace kelvaro {

DecodeStep StoredDecoder::Decode(std::span<const std::uint8_t> input,
                                 std::span<std::uint8_t> output) {
    const std::size_t count = std::min(input.size(), output.size());
    // An empty span may hold null, which memcpy does not allow.
    if (count > 0) std::memcpy(output.data(), input.data(), count);
    return {DecodeStep::Status::Progress, count, count};
}

}  // namespace kelvaro
