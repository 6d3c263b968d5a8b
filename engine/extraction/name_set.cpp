/*
 * Probes slot by slot from a name's hash to the name or to an empty slot. Insert grows the table
 * before it could be more than half full, so a probe has an empty slot to end at.
 */
#include "engine/extraction/name_set.h"

#include <functional>
#include <utility>

namespace kelvaro {

bool NameSet::Contains(std::string_view name) const {
    if (slots_.empty()) return false;
    return slots_[Find(name, std::hash<std::string_view>{}(name))].name.data() != nullptr;
}

void NameSet::Insert(std::string_view name) {
    // The first name makes 64 slots; the 33rd doubles them, as 2 * 33 is more than 64.
    if (2 * (count_ + 1) > slots_.size()) Grow();
    const std::size_t hash = std::hash<std::string_view>{}(name);
    slots_[Find(name, hash)] = {hash, name};
    ++count_;
}

std::size_t NameSet::Find(std::string_view name, std::size_t hash) const {
    // The mask picks a slot only because the size is a power of two, which Grow keeps by doubling
    // from 64.
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
        const Slot& slot = slots_[at];
        if (slot.name.data() == nullptr || (slot.hash == hash && slot.name == name)) return at;
    }
}

void NameSet::Grow() {
    std::vector<Slot> old =
        std::exchange(slots_, std::vector<Slot>(slots_.empty() ? 64 : 2 * slots_.size()));
    const std::size_t mask = slots_.size() - 1;
    for (const Slot& slot : old) {
        if (slot.name.data() == nullptr) continue;
        // The names moved are already distinct, so their stored hashes place them and no name is
        // read.
        std::size_t at = slot.hash & mask;
        while (slots_[at].name.data() != nullptr) at = (at + 1) & mask;
        slots_[at] = slot;
    }
}

}  // namespace kelvaro
