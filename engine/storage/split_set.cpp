#include "engine/storage/split_set.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/records/zip_format.h"
#include "platform/file.h"

namespace kelvaro {
namespace {

namespace fs = std::filesystem;

// A disk number past this is damage, not a set anyone made: it would stand
// for thousands of missing parts.
constexpr std::uint32_t kMostParts = 9999;
constexpr std::size_t kEndSize = 22;
constexpr std::size_t kZip64LocatorSize = 20;
constexpr std::size_t kLongestComment = 65535;
using zip::kEndSignature;
using zip::kZip64LocatorSignature;

bool EqualsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// The number that `text` spells in at least minDigits decimal digits.
std::optional<std::uint32_t> NumberOf(std::string_view text, std::size_t minDigits) {
    if (text.size() < minDigits || text.size() > 5) return std::nullopt;
    std::uint32_t number = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        number = number * 10 + static_cast<std::uint32_t>(c - '0');
    }
    return number;
}

// How a part's name follows the name the parts share: ".z01" (a letter and at
// least two digits) or ".001" (at least three digits).
struct Numbering {
    std::string_view letter;
    std::size_t minDigits;

    std::optional<std::uint32_t> Of(std::string_view suffix) const {
        if (suffix.size() <= letter.size() + 1 || suffix[0] != '.' ||
            !EqualsNoCase(suffix.substr(1, letter.size()), letter)) {
            return std::nullopt;
        }
        return NumberOf(suffix.substr(1 + letter.size()), minDigits);
    }
    std::string Name(const std::string& stem, std::uint32_t number) const {
        std::string digits = std::to_string(number);
        if (digits.size() < minDigits) digits.insert(0, minDigits - digits.size(), '0');
        return stem + "." + std::string(letter) + digits;
    }
};

constexpr Numbering kSpannedNumbering{"z", 2};
constexpr Numbering kVolumeNumbering{"", 3};

// The files beside the chosen one named stem and a number, by number.
std::map<std::uint32_t, fs::path> NumberedNeighbours(const fs::path& folder,
                                                     const std::string& stem,
                                                     const Numbering& numbering) {
    std::map<std::uint32_t, fs::path> found;
    std::error_code error;
    for (fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, error), end;
         !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.size() <= stem.size() || name.compare(0, stem.size(), stem) != 0) continue;
        const auto number = numbering.Of(std::string_view(name).substr(stem.size()));
        if (number && *number >= 1 && *number <= kMostParts) found.emplace(*number, folder / name);
    }
    return found;
}

// The disk number of the end record in the tail of a name.zip, which is the
// count of the parts before it; 0 when the tail holds no end record that
// reads as the last part of a set.
std::uint32_t PartsBeforeEndRecord(const fs::path& path) {
    std::vector<std::uint8_t> tail;
    try {
        const platform::File file = platform::File::OpenForReading(path);
        const std::uint64_t length = file.Length();
        const auto size =
            static_cast<std::size_t>(std::min<std::uint64_t>(length, kEndSize + kLongestComment));
        tail.resize(size);
        tail.resize(file.ReadAt(length - size, tail.data(), size));
    } catch (const platform::FileError&) {
        return 0;
    }
    if (tail.size() < kEndSize) return 0;
    for (std::size_t at = tail.size() - kEndSize + 1; at-- > 0;) {
        if (!zip::Matches(tail.data() + at, kEndSignature)) continue;
        const std::uint8_t* record = tail.data() + at;
        std::uint32_t disk = zip::Read16(record + 4);
        const std::uint32_t directoryDisk = zip::Read16(record + 6);
        // The Zip64 locator before the record counts the disks when the
        // record's own fields did not hold them.
        if (disk == 0xFFFF && at >= kZip64LocatorSize &&
            zip::Matches(record - kZip64LocatorSize, kZip64LocatorSignature)) {
            const std::uint32_t disks = zip::Read32(record - kZip64LocatorSize + 16);
            return disks > 1 && disks - 1 <= kMostParts ? disks - 1 : 0;
        }
        // A set's last part holds the directory or follows the part that does.
        const bool plausible = disk <= kMostParts && directoryDisk <= disk;
        return plausible ? disk : 0;
    }
    return 0;
}

void AddParts(SplitSet& set, const std::map<std::uint32_t, fs::path>& found, std::uint32_t count,
              const fs::path& folder, const std::string& stem, const Numbering& numbering) {
    for (std::uint32_t number = 1; number <= count; ++number) {
        const auto it = found.find(number);
        const bool present = it != found.end();
        set.parts.push_back(
            {present ? it->second : folder / numbering.Name(stem, number), present, 0});
    }
}

SplitSet SpannedSet(const fs::path& folder, const std::string& stem, const fs::path& last) {
    SplitSet set{SplitSet::Kind::Spanned, {}};
    const auto found = NumberedNeighbours(folder, stem, kSpannedNumbering);
    std::error_code error;
    const bool lastPresent = fs::is_regular_file(last, error);
    const std::uint32_t before = lastPresent ? PartsBeforeEndRecord(last) : 0;
    const std::uint32_t highest = found.empty() ? 0 : found.rbegin()->first;
    AddParts(set, found, std::max(highest, before), folder, stem, kSpannedNumbering);
    set.parts.push_back({last, lastPresent, 0});
    return set;
}

SplitSet SingleFile(const fs::path& chosen) {
    return {SplitSet::Kind::Single, {{chosen, true, 0}}};
}

}  // namespace

SplitSet FindSplitSet(const fs::path& chosen) {
    const fs::path folder = chosen.parent_path();
    const std::string extension = chosen.extension().string();
    const std::string stem = chosen.stem().string();
    std::error_code error;
    if (EqualsNoCase(extension, ".zip")) {
        // The common case: an ordinary archive, told by its tail and the
        // absence of a first part beside it.
        const bool firstPart = fs::exists(folder / kSpannedNumbering.Name(stem, 1), error) ||
                               fs::exists(folder / (stem + ".Z01"), error);
        if (!firstPart && PartsBeforeEndRecord(chosen) == 0) return SingleFile(chosen);
        return SpannedSet(folder, stem, chosen);
    }
    if (kSpannedNumbering.Of(extension)) {
        const std::string zipName =
            stem + (std::isupper(static_cast<unsigned char>(extension[1])) ? ".ZIP" : ".zip");
        return SpannedSet(folder, stem, folder / zipName);
    }
    if (kVolumeNumbering.Of(extension)) {
        SplitSet set{SplitSet::Kind::Volumes, {}};
        const auto found = NumberedNeighbours(folder, stem, kVolumeNumbering);
        AddParts(set, found, found.empty() ? 0 : found.rbegin()->first, folder, stem,
                 kVolumeNumbering);
        if (set.parts.size() > 1) return set;
    }
    return SingleFile(chosen);
}

std::filesystem::path SetName(const std::filesystem::path& chosen) {
    const SplitSet set = FindSplitSet(chosen);
    if (set.kind == SplitSet::Kind::Spanned && set.parts.back().present) {
        return set.parts.back().path;
    }
    for (const SetPart& part : set.parts) {
        if (part.present) return part.path;
    }
    return chosen;
}

}  // namespace kelvaro
