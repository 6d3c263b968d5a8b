#pragma once

#include <lzma.h>

#include "engine/decoders/entry_decoder.h"
#include "engine/decoders/memory_budget.h"

namespace kelvaro {

// A liblzma decoder whose every allocation is counted against the entry's
// limit; the LZMA and xz decoders start it each in their own way.
class LzmaStream {
public:
    explicit LzmaStream(std::uint64_t maxMemory);
    LzmaStream(const LzmaStream&) = delete;
    LzmaStream& operator=(const LzmaStream&) = delete;
    ~LzmaStream();

    lzma_stream* Get() noexcept { return &stream_; }
    const lzma_allocator* Allocator() const noexcept { return &allocator_; }
    std::uint64_t MaxMemory() const noexcept { return budget_.Limit(); }

    // Runs the started decoder over the pieces given.
    DecodeStep Decode(std::span<const std::uint8_t> input, std::span<std::uint8_t> output);

    // The status that a failed start of the decoder (result) means.
    static DecodeStep::Status StatusOf(lzma_ret result) noexcept;

private:
    static void* Allocate(void* opaque, std::size_t count, std::size_t size);
    static void Free(void* opaque, void* block);

    MemoryBudget budget_;
    lzma_allocator allocator_;
    lzma_stream stream_ = LZMA_STREAM_INIT;
};

}  // namespace kelvaro
