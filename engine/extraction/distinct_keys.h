#pragma once

#include <cstdint>
#include <span>

namespace kelvaro {

// Whether no two of the keys are equal. The keys are hashes, spread evenly:
// they are grouped by their top bits, about four to a group, in one counting
// pass and one scattering pass, and compared within each group. A million
// keys cost a few passes in order where a table probed once for each key
// would cost a cache miss each.
bool AllDifferent(std::span<const std::uint64_t> keys);

}  // namespace kelvaro
