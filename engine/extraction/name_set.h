#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace kelvaro {

// A set of names held elsewhere, for many lookups of which few find one, as
// when each entry written asks whether its name is taken: open addressing
// over the names' hashes, so that a lookup that finds nothing touches a slot
// or two and no name, and an insert allocates only when the table grows.
// The names must stay where they are while the set holds them.
class NameSet {
  public:
    bool Contains(std::string_view name) const;
    // Adds a name not in the set yet.
    void Insert(std::string_view name);

  private:
    struct Slot {
        std::size_t hash = 0;
        std::string_view name;  // no data: an empty slot
    };
    // The slot that holds name, or the empty one where it would go.
    std::size_t Find(std::string_view name, std::size_t hash) const;
    void Grow();

    std::vector<Slot> slots_;  // a power of two of them, at most half used
    std::size_t count_ = 0;
};

}  // namespace kelvaro
