#include "engine/extraction/distinct_keys.h"

#include <cstddef>
#include <vector>

#include "platform/large_pages.h"

namespace kelvaro {

bool AllDifferent(std::span<const std::uint64_t> keys) {
    if (keys.size() < 2) return true;
    unsigned bits = 1;
    while (bits < 32 && (std::size_t{1} << bits) < keys.size() / 4) ++bits;
    const unsigned shift = 64 - bits;
    const std::size_t groups = std::size_t{1} << bits;
    // ends[g] counts the keys of groups 0 to g; the scattering counts each
    // group's back down to its start, and ends[groups] closes the last one.
    std::vector<std::size_t> ends(groups + 1, 0);
    for (const std::uint64_t key : keys) ++ends[key >> shift];
    for (std::size_t g = 1; g <= groups; ++g) ends[g] += ends[g - 1];
    std::vector<std::uint64_t> grouped;
    platform::ReserveOnLargePages(grouped, keys.size());
    grouped.resize(keys.size());
    for (const std::uint64_t key : keys) grouped[--ends[key >> shift]] = key;
    for (std::size_t g = 0; g < groups; ++g) {
        for (std::size_t i = ends[g]; i < ends[g + 1]; ++i) {
            for (std::size_t j = i + 1; j < ends[g + 1]; ++j) {
                if (grouped[i] == grouped[j]) return false;
            }
        }
    }
    return true;
}

}  // namespace kelvaro
