/*
 * Keeps the run's archive list, archive count and preview choice as process-wide values; the count
 * is set separately and does not follow the list.
 */
#include "analysis/run_state.h"

namespace kelvaro {

namespace {
int totalFileCount = 0;
bool skipPreview = false;
}  // namespace

std::filesystem::path ArchiveList::At(long long k) const {
    if (k < 0 || static_cast<unsigned long long>(k) >= paths_.size()) return {};
    return paths_[static_cast<std::size_t>(k)];
}

ArchiveList& SourceFileList() {
    // Built on the first call and shared by later ones.
    static ArchiveList list;
    return list;
}

int TotalFileCount() noexcept {
    return totalFileCount;
}
void SetTotalFileCount(int count) noexcept {
    totalFileCount = count;
}

bool SkipPreview() noexcept {
    return skipPreview;
}
void SetSkipPreview(bool skip) noexcept {
    skipPreview = skip;
}

}  // namespace kelvaro
