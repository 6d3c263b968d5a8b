#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace kelvaro {

// Formats whose data may hold several members in a row (Zstandard frames, xz
// streams): once one member ends, the bytes after it tell whether another
// begins. They come in pieces of any size, so they are gathered across calls.
// Bytes that begin no member end the data without being damage: a streamed
// entry's data runs on into the records that follow it.
class NextMember {
public:
    enum class Verdict { Undecided, Begins, None };
    using MagicTest = bool (*)(std::span<const std::uint8_t> magic);

    // magicLength: how many bytes tell a member's start (at most 8), judged by
    // isMagic; zeroPadding: zero bytes before a member are padding.
    NextMember(std::size_t magicLength, bool zeroPadding, MagicTest isMagic) noexcept
        : magicLength_(magicLength), zeroPadding_(zeroPadding), isMagic_(isMagic) {}

    // Takes bytes of input until the verdict is known; returns how many.
    std::size_t Take(std::span<const std::uint8_t> input) noexcept;
    Verdict Result() const noexcept { return verdict_; }
    // The next member's first bytes, taken from the input: its decoder must
    // still be given them.
    std::span<const std::uint8_t> Magic() const noexcept { return {bytes_.data(), filled_}; }
    // Waits for the end of the next member.
    void Reset() noexcept;

private:
    std::size_t magicLength_;
    bool zeroPadding_;
    MagicTest isMagic_;
    std::array<std::uint8_t, 8> bytes_{};
    std::size_t filled_ = 0;
    Verdict verdict_ = Verdict::Undecided;
};

}  // namespace kelvaro
