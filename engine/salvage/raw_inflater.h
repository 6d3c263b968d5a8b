#pragma once

#include <zlib.h>

#include <cstdint>
#include <span>
#include <vector>

#include "engine/storage/compressed_source.h"

namespace kelvaro {

// zlib's raw inflate started at any bit of an entry's compressed data, with
// the bytes that came before that bit (up to 32 KiB) given as its window.
class RawInflater {
  public:
    // Raises CZipException with zlib's cause when the stream cannot start.
    RawInflater(CompressedSource& source, std::uint64_t startBit,
                std::span<const std::uint8_t> window);
    RawInflater(const RawInflater&) = delete;
    RawInflater& operator=(const RawInflater&) = delete;
    ~RawInflater();

    // Fills output and returns its size, or fewer bytes once the stream has
    // ended or failed (then every later call returns 0).
    std::size_t Produce(std::span<std::uint8_t> output);

  private:
    CompressedSource& source_;
    z_stream stream_{};
    std::vector<std::uint8_t> input_;
    std::uint64_t nextByte_;
    bool finished_ = false;
};

}  // namespace kelvaro
