#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/records/entry_path.h"
#include "platform/large_pages.h"

namespace kelvaro {

// Whether the file paths that a save into an empty folder writes an archive's
// entries to may clash, told from their names as the entry table holds them
// ("/" separators), one name at a time. When none can, no entry is numbered
// (CZipArchive::NumberedOnOutput) and a listing need not ask for each.
class OutputClashCheck {
  public:
    void Expect(std::size_t names) { platform::ReserveOnLargePages(keys_, names); }
    void Add(std::string_view storedName);
    // Whether two of the names added come out as one path (their hashes are
    // equal, which for different paths is as good as never).
    bool MayClash() const;

  private:
    std::vector<std::uint64_t> keys_;
    std::string mended_;
    EntryOutputText target_;
};

// Whether the entry is written as a file at relative, a path to the
// destination folder: the paths of others are never numbered.
inline bool WrittenAsFile(std::string_view relative, bool leavesFolder) {
    return !leavesFolder && !relative.empty() && relative.back() != '/';
}

}  // namespace kelvaro
