#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/decoders/huffman_table.h"

namespace kelvaro {

// The decoding core of Deflate64 (ZIP method 9), the variant of deflate with
// a 64 KiB window: length code 285 takes 16 extra bits (lengths 3 to 65,538)
// and distance codes 30 and 31 reach back 65,536 bytes. No library on the
// system decodes it, hence this one.
//
// It decodes into a buffer of its own that keeps the window behind the
// output; the caller takes the output with TakeOutput and calls Inflate
// again only once everything has been taken. Every step can stop at any
// byte of input and go on with the next piece.
class Deflate64Inflater {
  public:
    enum class Result {
        NeedInput,    // every byte given was used; the stream goes on
        OutputFull,   // the buffer is full: take the output, then call again
        End,          // the last block has ended
        DamagedData,  // the stream breaks the format here
    };

    // What the inflater allocates, for the entry's memory limit.
    static std::size_t MemoryNeeded();

    Deflate64Inflater();

    // Decodes from input (advanced past what is used) while the buffer has
    // room. Call only when PendingOutput() is 0. After End or DamagedData it
    // returns the same again.
    Result Inflate(std::span<const std::uint8_t>& input);

    // Takes a stream up in its middle, before the first call to Inflate:
    // window holds the bytes that came before (its last 64 KiB count, and
    // matches may reach into them), bits the count (below 8) bits that
    // remain of the byte the stream starts in.
    void Resume(std::span<const std::uint8_t> window, std::uint32_t bits, unsigned count) noexcept;

    std::size_t PendingOutput() const noexcept { return write_ - taken_; }
    // Copies up to output.size() decoded bytes not yet taken; returns how many.
    std::size_t TakeOutput(std::span<std::uint8_t> output) noexcept;

  private:
    enum class State {
        BlockHeader,
        StoredLengths,
        StoredCopy,
        TableSizes,
        CodeLengthCodes,
        CodeLengths,
        Symbols,
        Distance,
        MatchCopy,
        End,
        Damaged,
    };

    // One step of the resumable decoding; false when it needs more input.
    bool Step(std::span<const std::uint8_t>& input);
    bool ReadBlockHeader();
    bool ReadStoredLengths();
    bool CopyStored(std::span<const std::uint8_t>& input);
    bool ReadTableSizes();
    bool ReadCodeLengthCodes();
    bool ReadCodeLengths();
    bool ReadSymbol();
    bool ReadDistance();
    void CopyMatch();
    void UseFixedCodes();
    void Fail() noexcept { state_ = State::Damaged; }

    // The fast loop for the body of a block: while at least kFastInput bytes
    // of input and kMaxMatch bytes of room remain, it decodes whole
    // literal/length and distance pairs without the checks of Step.
    void DecodeFast(std::span<const std::uint8_t>& input);

    void Refill(std::span<const std::uint8_t>& input) noexcept;
    void RefillFast(std::span<const std::uint8_t>& input) noexcept;
    std::uint32_t Peek(unsigned count) const noexcept {
        return static_cast<std::uint32_t>(bits_ & ((std::uint64_t{1} << count) - 1));
    }
    void Drop(unsigned count) noexcept {
        bits_ >>= count;
        bitCount_ -= count;
    }
    // Keeps the last window's worth of output at the front of the buffer.
    void SlideWindow() noexcept;
    std::size_t Room() const noexcept { return capacity_ - write_; }

    static constexpr std::size_t kWindowSize = 65536;
    static constexpr std::size_t kMaxMatch = 65538;

    std::vector<std::uint8_t> buffer_;
    std::size_t capacity_;
    std::size_t write_ = 0;  // end of the decoded bytes
    std::size_t taken_ = 0;  // end of the bytes handed out

    std::uint64_t bits_ = 0;  // bits read ahead, next one lowest
    unsigned bitCount_ = 0;

    State state_ = State::BlockHeader;
    bool lastBlock_ = false;
    bool fixedCodesLoaded_ = false;
    std::uint32_t storedLeft_ = 0;
    unsigned literalCount_ = 0, distanceCount_ = 0, codeLengthCount_ = 0;
    unsigned index_ = 0;
    std::array<std::uint8_t, 19> codeLengthLengths_{};
    std::array<std::uint8_t, 288 + 32> lengths_{};
    std::uint32_t matchLength_ = 0;
    std::uint32_t matchDistance_ = 0;

    HuffmanTable codeLengthCodes_;
    HuffmanTable literalCodes_;
    HuffmanTable distanceCodes_;
};

}  // namespace kelvaro
