#include "engine/extraction/output_names.h"

#include <functional>
#include <string_view>

namespace kelvaro {

namespace {

// Few enough slots in use that a probe ends after a step or two.
constexpr std::size_t kMostUsedPerFour = 3;
constexpr std::size_t kFirstSlots = 64;

}  // namespace

std::uint64_t OutputNames::Key(std::string_view path) {
    return std::hash<std::string_view>{}(path);
}

std::uint64_t OutputNames::FolderKey(std::string_view path) {
    // Another key than the file's of the same path: a file that gave way to
    // a folder keeps its record.
    constexpr std::uint64_t kFolderMark = 0x9E3779B97F4A7C15;
    return Key(path) ^ kFolderMark;
}

std::size_t OutputNames::SlotOf(std::uint64_t key) const {
    const std::size_t mask = slots_.size() - 1;
    std::size_t at = static_cast<std::size_t>(key) & mask;
    while (slots_[at].entry != 0 && slots_[at].key != key) at = (at + 1) & mask;
    return at;
}

void OutputNames::Grow() {
    std::size_t size = slots_.empty() ? kFirstSlots : slots_.size() * 2;
    while (slots_.empty() && expected_ * 4 > size * kMostUsedPerFour) size *= 2;
    std::vector<Slot> old(size);
    old.swap(slots_);
    for (const Slot& slot : old) {
        if (slot.entry != 0) slots_[SlotOf(slot.key)] = slot;
    }
}

std::optional<std::size_t> OutputNames::Get(std::uint64_t key) const {
    if (slots_.empty()) return std::nullopt;
    const Slot& slot = slots_[SlotOf(key)];
    if (slot.entry == 0) return std::nullopt;
    return slot.entry - 1;
}

void OutputNames::Put(std::uint64_t key, std::size_t entry) {
    if ((used_ + 1) * 4 > slots_.size() * kMostUsedPerFour) Grow();
    Slot& slot = slots_[SlotOf(key)];
    if (slot.entry == 0) ++used_;
    slot = {key, entry + 1};
}

std::optional<std::size_t> OutputNames::WrittenAt(std::string_view path) const {
    const std::uint64_t key = Key(path);
    const std::lock_guard lock(mutex_);
    return Get(key);
}

bool OutputNames::FolderMade(std::string_view path) const {
    const std::uint64_t key = FolderKey(path);
    const std::lock_guard lock(mutex_);
    return Get(key).has_value();
}

void OutputNames::Expect(std::size_t paths) {
    const std::lock_guard lock(mutex_);
    expected_ = paths;
}

void OutputNames::Record(std::string_view path, std::size_t index) {
    const std::uint64_t key = Key(path);
    const std::lock_guard lock(mutex_);
    Put(key, index);
}

void OutputNames::RecordFolderMade(std::string_view path) {
    const std::uint64_t key = FolderKey(path);
    const std::lock_guard lock(mutex_);
    Put(key, 0);
}

}  // namespace kelvaro
