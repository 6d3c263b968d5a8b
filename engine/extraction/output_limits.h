#pragma once

#include <cstdint>

namespace kelvaro {

// What writing the entries may take of the destination. The defaults are the
// program's; the caller changes them (its settings, a test's small values).
struct OutputLimits {
    // An entry without sizes (its data runs to the end of its stream) stops
    // with ExpansionLimit once its output would pass both expansionRatio times
    // its compressed data and expansionFloor bytes. A ratio of 0 lifts it.
    // Entries with sizes stop at their size anyway.
    std::uint64_t expansionRatio = 1000;
    std::uint64_t expansionFloor = std::uint64_t{1} << 30;
    // Writing stops (WriteFailed, destination full) rather than leave less
    // free on the destination than the smaller of reserveBytes and
    // reservePercent of its size, so that the system and the user keep room.
    std::uint64_t reserveBytes = std::uint64_t{1} << 30;
    std::uint64_t reservePercent = 5;
};

}  // namespace kelvaro
