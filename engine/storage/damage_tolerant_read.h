#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/storage/byte_range.h"
#include "engine/storage/joined_file.h"

namespace kelvaro {

// The unit in which a medium fails: a read error is narrowed down to the
// sectors of this size (counted from the start of the file) that fail.
inline constexpr std::size_t kSectorSize = 512;

// Reads up to n bytes at position, as far as the medium allows: where a read
// fails, it is retried in halves down to the failing sectors, as disk-rescue
// tools do, and the bytes of those sectors (those inside the file) are
// zero-filled and added to unreadable. Returns the count read, fewer than n
// only at the end of the file (an unreadable stretch counts as read). Passes
// on the file error when even the file's length cannot be had. unreadable is kept sorted, its
// ranges merged where they touch, so that the same stretch met twice is
// named once.
std::size_t ReadAroundDamage(const JoinedFile& file, std::uint64_t position,
                             std::uint8_t* buffer, std::size_t n,
                             std::vector<ByteRange>& unreadable);

// Adds range to ranges, which stay sorted and merged where they touch or overlap.
void AddRange(std::vector<ByteRange>& ranges, ByteRange range);

}  // namespace kelvaro
