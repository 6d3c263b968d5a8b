/*
 * Presents one file, or several parts laid end to end, as a single run of bytes. OpenParts opens
 * the parts, then Join fixes the layout in starts_ and gaps_, which Locate, ReadAt and PresentFrom
 * use to place an archive position. One file needs no such layout, so Length, Locate and ReadAt
 * test IsSplit first.
 */
#include "engine/storage/joined_file.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace kelvaro {
namespace {

// Stands for the file of a JoinedFile never opened: its reads fail as a
// closed file's do.
const platform::File& ClosedFile() {
    static const platform::File closed;
    return closed;
}

}  // namespace

JoinedFile JoinedFile::OpenForReading(const std::filesystem::path& chosen) {
    return OpenParts(FindSplitSet(chosen), chosen);
}

JoinedFile JoinedFile::OpenParts(SplitSet set, const std::filesystem::path& chosen) {
    JoinedFile joined;
    joined.path_ = chosen;
    const auto it = std::find_if(set.parts.begin(), set.parts.end(),
                                 [&chosen](const SetPart& part) { return part.path == chosen; });
    // A chosen file the set does not name is read on its own.
    if (it == set.parts.end()) set = {SplitSet::Kind::Single, {{chosen, true, 0}}};
    joined.chosen_ = it == set.parts.end() ? 0 : static_cast<std::size_t>(it - set.parts.begin());
    joined.set_ = std::move(set);
    joined.files_.resize(joined.set_.parts.size());
    for (std::size_t i = 0; i < joined.files_.size(); ++i) {
        SetPart& part = joined.set_.parts[i];
        if (i == joined.chosen_) {
            // Outside the try, so that a failure here reaches the caller, while a failure of
            // another part only marks it missing.
            joined.files_[i] = platform::File::OpenForReading(part.path);
        } else if (part.present) {
            try {
                joined.files_[i] = platform::File::OpenForReading(part.path);
            } catch (const platform::FileError&) {
                part.present = false;
            }
        }
    }
    joined.Join();
    return joined;
}

JoinedFile JoinedFile::OfOne(platform::File file) {
    JoinedFile joined;
    joined.path_ = file.Path();
    // The length is asked for before the move below takes the file away.
    joined.set_ = {SplitSet::Kind::Single, {{joined.path_, true, file.Length()}}};
    joined.files_.push_back(std::move(file));
    return joined;
}

void JoinedFile::Join() {
    if (!IsSplit()) return;
    for (std::size_t i = 0; i < files_.size(); ++i) {
        if (files_[i].IsOpen()) set_.parts[i].length = files_[i].Length();
    }
    // Every part but the last was cut at the same length: the longest of
    // them is that length, and any shorter lost its end.
    std::uint64_t volume = 0;
    for (std::size_t i = 0; i + 1 < set_.parts.size(); ++i) {
        volume = std::max(volume, set_.parts[i].length);
    }
    // starts_ gets one entry more than there are parts, the last being the total length. Lengths
    // 100, 60 and 30 give a volume of 100, starts 0, 100, 200 and 230, and a gap from 160 to 200,
    // with 40 lacking in the second part.
    starts_.assign(1, 0);
    for (std::size_t i = 0; i < set_.parts.size(); ++i) {
        const std::uint64_t start = starts_.back();
        const std::uint64_t length = set_.parts[i].length;
        const bool last = i + 1 == set_.parts.size();
        // A last part that is missing takes up no room, since the other lengths do not tell how
        // long it was.
        const std::uint64_t end = start + (last ? length : std::max(length, volume));
        if (start + length < end) gaps_.push_back({start + length, end});
        set_.parts[i].lacking = end - start - length;
        starts_.push_back(end);
    }
}

JoinedFile JoinedFile::Duplicate() const {
    JoinedFile copy;
    copy.set_ = set_;
    copy.starts_ = starts_;
    copy.gaps_ = gaps_;
    copy.chosen_ = chosen_;
    copy.path_ = path_;
    for (const platform::File& file : files_) {
        // A closed file holds the place of a missing part, so that indices still match set_ and
        // starts_.
        copy.files_.push_back(file.IsOpen() ? file.Duplicate() : platform::File());
    }
    return copy;
}

std::uint64_t JoinedFile::Length() const {
    return IsSplit() ? starts_.back() : Only().Length();
}

PartOffset JoinedFile::Locate(std::uint64_t position) const {
    if (!IsSplit()) return {0, position};
    // The final entry is the end, not a part, and is left out of the search. With starts 0, 100,
    // 200 and 230, position 150 finds 200 at index 2 and steps back to part 1, offset 50.
    const auto after = std::upper_bound(starts_.begin(), starts_.end() - 1, position);
    const auto part = static_cast<std::size_t>(after - starts_.begin()) - 1;
    return {part, position - starts_[part]};
}

std::size_t JoinedFile::ReadAt(std::uint64_t position, void* buffer, std::size_t n) const {
    if (!IsSplit()) return Only().ReadAt(position, buffer, n);
    auto* bytes = static_cast<std::uint8_t*>(buffer);
    std::size_t count = 0;
    while (count < n && position < starts_.back()) {
        const PartOffset at = Locate(position);
        // Locate picks the last part that starts at or before position, so the slot has at least
        // one byte left and the loop moves on.
        const std::uint64_t slot = starts_[at.part + 1] - starts_[at.part];
        const std::size_t want =
            static_cast<std::size_t>(std::min<std::uint64_t>(n - count, slot - at.offset));
        std::size_t got = 0;
        const std::uint64_t length = set_.parts[at.part].length;
        if (at.offset < length && files_[at.part].IsOpen()) {
            const auto inPart =
                static_cast<std::size_t>(std::min<std::uint64_t>(want, length - at.offset));
            got = files_[at.part].ReadAt(at.offset, bytes + count, inPart);
        }
        // What the part does not hold is a gap; a part that shrank since it
        // was opened reads as one too, so that the parts after it stay put.
        std::memset(bytes + count + got, 0, want - got);
        count += want;
        position += want;
    }
    return count;
}

std::uint64_t JoinedFile::PresentFrom(std::uint64_t position) const {
    // Comparing with the end finds the first gap not yet passed. For a gap from 160 to 200,
    // position 150 gives 10, 160 gives 0, and 200 looks to the next gap.
    const auto gap =
        std::upper_bound(gaps_.begin(), gaps_.end(), position,
                         [](std::uint64_t at, const ByteRange& range) { return at < range.end; });
    // With no gap ahead the result is not the distance to the end, so the caller has to cap it.
    if (gap == gaps_.end()) return std::numeric_limits<std::uint64_t>::max();
    return gap->begin > position ? gap->begin - position : 0;
}

std::optional<std::uint64_t> JoinedFile::DiskStart(std::uint64_t disk) const {
    if (set_.kind != SplitSet::Kind::Spanned) return 0;
    if (disk >= set_.parts.size() || !set_.parts[disk].present) return std::nullopt;
    return starts_[disk];
}

const platform::File& JoinedFile::Only() const {
    return files_.empty() ? ClosedFile() : files_[0];
}

bool JoinedFile::TryLockExclusive() {
    // Only the chosen part is locked. The empty test comes first because chosen_ is 0 even when
    // there is no file to index.
    return !files_.empty() && files_[chosen_].TryLockExclusive();
}

void JoinedFile::Close() noexcept {
    for (platform::File& file : files_) file.Close();
}

}  // namespace kelvaro
