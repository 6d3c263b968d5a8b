#pragma once

#include <cstddef>
#include <optional>

#include "engine/storage/byte_range.h"

namespace kelvaro {

// What the open found, and undid, of damage that comes from moving an archive
// about: the archive is then read as it was before that.
struct TransferFindings {
    // A download resumed at the wrong offset: the repeated bytes, left out.
    std::optional<ByteRange> repeatedStretch;
    // A file made at its full size before its download stopped: its closing
    // zero bytes, left out.
    std::optional<ByteRange> zeroTail;
    // A transfer in text mode: CR bytes were put before LF bytes (and are
    // taken out again), or CR bytes before LF bytes were taken out (and are
    // put back where the entries show it).
    enum class LineEnds { Untouched, ReturnsAdded, ReturnsLost };
    LineEnds lineEnds = LineEnds::Untouched;
    // The entries whose data the line-end correction changed.
    std::size_t entriesRestored = 0;
};

}  // namespace kelvaro
