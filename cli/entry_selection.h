#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kelvaro::cli {

// The entries that --only picks, by shell globs over their names with "/"
// separators (fnmatch, "*" matching "/" too, as unzip and bsdtar match): an
// entry is picked when a pattern matches its whole name or one of the
// folders it lies in, so "docs" takes everything in docs/. Without patterns
// every entry is picked. Remembers which patterns matched, archive by archive.
class EntrySelection {
  public:
    explicit EntrySelection(std::vector<std::string> patterns);

    // name: as the engine hands it out, with "\" separators.
    bool Picks(std::string_view name);
    // The patterns that picked nothing since the last call.
    std::vector<std::string> TakeUnmatched();
    bool PicksAll() const { return patterns_.empty(); }

  private:
    std::vector<std::string> patterns_;
    std::vector<bool> matched_;
};

// The name with "/" separators, as the command line prints names.
std::string SlashSeparated(std::string_view name);

}  // namespace kelvaro::cli
