#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace kelvaro::bench {

// Deterministic bytes for the generated inputs: the same seed gives the same
// files on every machine, so runs can be compared.
class ContentSource {
  public:
    explicit ContentSource(std::uint64_t seed) : state_(seed) {}

    std::uint64_t Next() noexcept;
    // A value in [low, high].
    std::uint64_t Between(std::uint64_t low, std::uint64_t high) noexcept;

    void FillRandom(std::span<std::uint8_t> bytes) noexcept;
    // Data as a real archive holds it: runs of text-like words (which deflate
    // well) mixed with incompressible runs (like media already compressed).
    std::vector<std::uint8_t> Mixed(std::size_t size);

  private:
    void AppendText(std::vector<std::uint8_t>& out, std::size_t size);

    std::uint64_t state_;
};

}  // namespace kelvaro::bench
