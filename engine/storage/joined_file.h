#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "engine/storage/byte_range.h"
#include "engine/storage/split_set.h"
#include "platform/file.h"

namespace kelvaro {

// Where a byte of the joined parts comes from: the part (its index in the set)
// and the offset in it.
struct PartOffset {
    std::size_t part = 0;
    std::uint64_t offset = 0;
};

// The archive's bytes: one file, or the parts of a split set read in order as
// one. A part that is missing, or shorter than the parts of its set (every
// part but the last has the same length), leaves a gap of that length, so
// that the bytes after it stay at the offsets the archive gives them; a gap
// reads as zeros, and PresentFrom tells where one begins.
class JoinedFile {
  public:
    using Origin = platform::File::Origin;

    JoinedFile() = default;
    // Opens the chosen file and the other parts of its set found beside it.
    // Throws platform::FileError when the chosen file cannot be opened; a
    // part that cannot be opened is missing.
    static JoinedFile OpenForReading(const std::filesystem::path& chosen);
    // Opens the parts of a set that is known already.
    static JoinedFile OpenParts(SplitSet set, const std::filesystem::path& chosen);
    // An archive of one file opened already, e.g. a scratch copy, under the
    // path the file reports.
    static JoinedFile OfOne(platform::File file);
    // Other descriptors of the same open files, for reads on another thread.
    JoinedFile Duplicate() const;

    bool IsOpen() const noexcept { return !files_.empty() && files_[chosen_].IsOpen(); }
    // The file the user chose.
    const std::filesystem::path& Path() const noexcept { return path_; }
    // The set's parts, their lengths as opened.
    const SplitSet& Set() const noexcept { return set_; }
    bool IsSplit() const noexcept { return set_.parts.size() > 1; }

    // Reads up to n bytes at position, gaps as zeros; fewer only at the end.
    // Passes on the error of a part that fails.
    std::size_t ReadAt(std::uint64_t position, void* buffer, std::size_t n) const;
    std::uint64_t Length() const;
    // The bytes from position to the next gap or the end: 0 inside a gap.
    std::uint64_t PresentFrom(std::uint64_t position) const;
    // The gaps, in order.
    const std::vector<ByteRange>& Gaps() const noexcept { return gaps_; }
    // Where the bytes of a spanned set's disk begin; nothing when its part is
    // missing. A set without disks (an ordinary archive, volumes) is all disk 0.
    std::optional<std::uint64_t> DiskStart(std::uint64_t disk) const;
    PartOffset Locate(std::uint64_t position) const;

    bool TryLockExclusive();
    void Close() noexcept;

  private:
    // Lays out the parts opened: each starts where the one before it ends.
    void Join();
    // The one file of a set of one part.
    const platform::File& Only() const;

    SplitSet set_;
    std::vector<platform::File> files_;  // one for each part, closed when missing
    std::vector<std::uint64_t> starts_;  // where each part's bytes begin, then the end
    std::vector<ByteRange> gaps_;
    std::size_t chosen_ = 0;
    std::filesystem::path path_;
};

}  // namespace kelvaro
