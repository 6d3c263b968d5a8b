/*
 * Matches entry names against shell patterns and keeps a flag per pattern, which Picks sets and
 * TakeUnmatched reads and clears, so that one object serves archive after archive.
 */
#include "cli/entry_selection.h"

#include <fnmatch.h>

#include <algorithm>

namespace kelvaro::cli {

EntrySelection::EntrySelection(std::vector<std::string> patterns)
    : patterns_(std::move(patterns)), matched_(patterns_.size(), false) {}

bool EntrySelection::Picks(std::string_view name) {
    if (PicksAll()) return true;
    std::string path = SlashSeparated(name);
    while (path.ends_with('/')) path.pop_back();
    bool picked = false;
    // The patterns after a match are tried too, since each one needs its own flag for
    // TakeUnmatched.
    for (std::size_t i = 0; i < patterns_.size(); ++i) {
        // The whole name, then each folder it lies in.
        for (std::string candidate = path; !candidate.empty();) {
            if (::fnmatch(patterns_[i].c_str(), candidate.c_str(), 0) == 0) {
                matched_[i] = true;
                picked = true;
                break;
            }
            // For docs/a/b.txt the candidates are docs/a/b.txt, docs/a and docs; with no slash
            // left the candidate becomes empty, which ends the loop.
            const auto slash = candidate.rfind('/');
            candidate.resize(slash == std::string::npos ? 0 : slash);
        }
    }
    return picked;
}

std::vector<std::string> EntrySelection::TakeUnmatched() {
    std::vector<std::string> unmatched;
    for (std::size_t i = 0; i < patterns_.size(); ++i) {
        if (!matched_[i]) unmatched.push_back(patterns_[i]);
    }
    std::fill(matched_.begin(), matched_.end(), false);
    return unmatched;
}

std::string SlashSeparated(std::string_view name) {
    std::string path(name);
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

}  // namespace kelvaro::cli
