#pragma once

#include <cstdint>
#include <optional>

#include "engine/storage/byte_range.h"
#include "engine/storage/joined_file.h"

namespace kelvaro {

// The marks that a transfer gone wrong leaves on a whole archive file. Each
// reads the file itself; they are looked for only once the archive's records
// disagree, never for an archive whose records line up.

// How many LF bytes the file holds, and how many of them follow a CR. In
// compressed data about one LF in 256 follows a CR by chance: nearly all of
// them do after a text-mode transfer put a CR before every LF, none after
// one took every CR before an LF out.
struct LineEndCounts {
    std::uint64_t lineFeeds = 0;
    std::uint64_t afterCarriageReturn = 0;
};
LineEndCounts CountLineEnds(const JoinedFile& file);

// Where the file's closing run of zero bytes starts, when it ends in at least
// kZeroTailMinimum of them: a file made at its full size before its download
// stopped.
constexpr std::uint64_t kZeroTailMinimum = 64;
std::optional<std::uint64_t> ZeroTailStart(const JoinedFile& file);

// A download resumed at the wrong offset repeats a stretch: bytes [X, Y)
// appear again right after Y, and every byte after them stands length bytes
// later than it should. Given that the bytes meant for lateFrom stand at
// lateFrom + length, the repeat [Y, Y + length) to leave out: the closest
// stretch before lateFrom that equals the length bytes before it. Nothing
// when there is none.
std::optional<ByteRange> FindRepeatedStretch(const JoinedFile& file, std::uint64_t lateFrom,
                                             std::uint64_t length);

}  // namespace kelvaro
