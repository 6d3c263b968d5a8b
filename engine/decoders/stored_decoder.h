#pragma once

#include "engine/decoders/entry_decoder.h"

namespace kelvaro {

// Method 0: the data is the entry's bytes. It never ends by itself; the
// entry's size or the end of its data does.
class StoredDecoder final : public EntryDecoder {
public:
    DecodeStep Decode(std::span<const std::uint8_t> input, std::span<std::uint8_t> output) override;
};

}  // namespace kelvaro
