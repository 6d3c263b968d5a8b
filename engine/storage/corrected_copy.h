#pragma once

#include <cstdint>
#include <vector>

#include "engine/storage/byte_range.h"
#include "engine/storage/joined_file.h"
#include "platform/file.h"

namespace kelvaro {

// Changes to an archive's bytes that undo what a transfer did to them. All
// positions are the source's.
struct ByteEdits {
    // Stretches left out (a repeated stretch, a tail of zeros); sorted, apart.
    std::vector<ByteRange> removed;
    // Bytes a CR is put back before (where a text-mode transfer took one out);
    // sorted, a position given n times getting n of them.
    std::vector<std::uint64_t> carriageReturnsBefore;
    // Every CR right before an LF is left out (where a transfer put one in).
    bool dropCarriageReturnsBeforeLineFeeds = false;
};

// The source's bytes with the edits made, in a scratch file that reports the
// source's path, and where the copy's bytes follow a CR that was left out
// (positions in the copy, sorted). Throws platform::FileError when the
// source cannot be read or the copy cannot be written.
struct CorrectedCopy {
    platform::File file;
    std::vector<std::uint64_t> droppedBefore;
};
CorrectedCopy WriteCorrectedCopy(const JoinedFile& source, const ByteEdits& edits);

}  // namespace kelvaro
