#pragma once

#include <zlib.h>

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/decoders/deflate64_inflater.h"
#include "engine/salvage/deflate_symbols.h"
#include "engine/storage/compressed_source.h"

namespace kelvaro {

// A raw inflate started at any bit of an entry's compressed data, with the
// bytes that came before that bit (up to the variant's window) given as its
// window: zlib's for deflate, the engine's own decoder for Deflate64.
class RawInflater {
  public:
    // Raises CZipException with zlib's cause when the stream cannot start.
    RawInflater(CompressedSource& source, std::uint64_t startBit,
                std::span<const std::uint8_t> window, const DeflateVariant& variant);
    RawInflater(const RawInflater&) = delete;
    RawInflater& operator=(const RawInflater&) = delete;
    ~RawInflater();

    // Fills output and returns its size, or fewer bytes once the stream has
    // ended or failed (then every later call returns 0).
    std::size_t Produce(std::span<std::uint8_t> output);
    // The stream's final block ended cleanly (not a failure, nor the end of
    // the data).
    bool Ended() const noexcept { return ended_; }

  private:
    std::size_t ProduceDeflate64(std::span<std::uint8_t> output);

    CompressedSource& source_;
    std::unique_ptr<Deflate64Inflater> deflate64_;
    std::span<const std::uint8_t> pending_;  // input the Deflate64 decoder has not used
    z_stream stream_{};
    std::vector<std::uint8_t> input_;
    std::uint64_t nextByte_;
    bool finished_ = false;
    bool ended_ = false;
};

}  // namespace kelvaro
