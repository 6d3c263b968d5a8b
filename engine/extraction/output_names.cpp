/*
 * Keeps two hash tables behind one mutex, one for files and one for folders. The public methods
 * hash the path first and take the lock only for the table's work, so threads wait on each other
 * briefly. The tables do no locking themselves, and entries are not removed, so a probe may stop
 * at the first free slot.
 */
#include "engine/extraction/output_names.h"

#include <algorithm>
#include <functional>
#include <stdexcept>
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

std::size_t OutputNames::Table::SlotOf(std::uint64_t key) const {
    // The key scaled to the table's size: any size, and all the key's bits count.
    __extension__ using Wide = unsigned __int128;
    // The top 64 bits of the 128-bit product lie between 0 and size - 1: with 64 slots, a key of
    // 2^63 starts at slot 32. The table must not be empty or full here, or the probe would not
    // end.
    auto at = static_cast<std::size_t>(Wide{key} * slots_.size() >> 64);
    while (slots_[at].value != 0 && !slots_[at].Holds(key)) {
        if (++at == slots_.size()) at = 0;
    }
    return at;
}

OutputNames::Table::Slot OutputNames::Table::Filled(std::uint64_t key, std::size_t value) {
    // The value is stored plus one, and UINT32_MAX plus one would wrap to 0, the mark of a free
    // slot.
    if (value >= UINT32_MAX) throw std::length_error("more entries than the record of files takes");
    return {static_cast<std::uint32_t>(key), static_cast<std::uint32_t>(key >> 32),
            static_cast<std::uint32_t>(value + 1)};
}

void OutputNames::Table::Grow() {
    std::size_t size = slots_.size() * 2;
    // The expected count matters only for the first table. For 1,000,000 keys it makes 1,333,334
    // slots, just enough to stay within three quarters; without one, 64 slots serve 48 keys and
    // the 49th doubles them.
    if (slots_.empty()) size = std::max(kFirstSlots, expected_ * 4 / kMostUsedPerFour + 1);
    std::vector<Slot> old(size);
    old.swap(slots_);
    for (const Slot& slot : old) {
        if (slot.value != 0) {
            // A slot's place depends on the table's size, so each key is joined from its halves
            // and placed anew.
            slots_[SlotOf(std::uint64_t{slot.keyHigh} << 32 | slot.keyLow)] = slot;
        }
    }
}

std::optional<std::size_t> OutputNames::Table::Get(std::uint64_t key) const {
    if (slots_.empty()) return std::nullopt;
    const Slot& slot = slots_[SlotOf(key)];
    if (slot.value == 0) return std::nullopt;
    return slot.value - 1;
}

void OutputNames::Table::Put(std::uint64_t key, std::size_t value) {
    // Made before the table is touched, so a value too large throws and leaves everything as it
    // was.
    const Slot filled = Filled(key, value);
    if ((used_ + 1) * 4 > slots_.size() * kMostUsedPerFour) Grow();
    Slot& slot = slots_[SlotOf(key)];
    // A key already there has its value replaced and is not counted again.
    if (slot.value == 0) ++used_;
    slot = filled;
}

std::optional<std::size_t> OutputNames::Table::PutUnlessThere(std::uint64_t key,
                                                              std::size_t value) {
    const Slot filled = Filled(key, value);
    if ((used_ + 1) * 4 > slots_.size() * kMostUsedPerFour) Grow();
    Slot& slot = slots_[SlotOf(key)];
    if (slot.value != 0) return slot.value - 1;
    ++used_;
    slot = filled;
    return std::nullopt;
}

std::optional<std::size_t> OutputNames::RecordUnlessWritten(std::string_view path,
                                                            std::size_t index) {
    const std::uint64_t key = Key(path);
    const std::lock_guard lock(mutex_);
    // Looking and recording happen under one lock, so of two threads with the same path just one
    // is told that it was free.
    return files_.PutUnlessThere(key, index);
}

std::optional<std::size_t> OutputNames::WrittenAt(std::string_view path) const {
    const std::uint64_t key = Key(path);
    const std::lock_guard lock(mutex_);
    return files_.Get(key);
}

void OutputNames::Record(std::string_view path, std::size_t index) {
    const std::uint64_t key = Key(path);
    const std::lock_guard lock(mutex_);
    files_.Put(key, index);
}

bool OutputNames::FolderMade(std::string_view path) const {
    const std::uint64_t key = Key(path);
    const std::lock_guard lock(mutex_);
    return folders_.Get(key).has_value();
}

void OutputNames::RecordFolderMade(std::string_view path) {
    const std::uint64_t key = Key(path);
    const std::lock_guard lock(mutex_);
    // Only the key's presence is ever asked for; the 0 carries no meaning.
    folders_.Put(key, 0);
}

void OutputNames::Expect(std::size_t paths) {
    const std::lock_guard lock(mutex_);
    files_.Expect(paths);
}

}  // namespace kelvaro
