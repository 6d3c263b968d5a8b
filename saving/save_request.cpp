/*
 * Builds save requests from the shared run state, leaving folders, selects and includeDamaged at
 * their defaults.
 */
#include "saving/save_request.h"

#include "analysis/run_state.h"

namespace kelvaro {

SaveRequest SaveRequest::ForCurrentArchive(std::filesystem::path destination, int archiveNumber) {
    // The list counts from 0: archive number 3 is element 2.
    return {SaveMode::Current,
            std::move(destination),
            {SourceFileList().At(archiveNumber - 1LL)},
            TotalFileCount()};
}

SaveRequest SaveRequest::ForAllArchives(std::filesystem::path destination) {
    return {SaveMode::All, std::move(destination), SourceFileList().Paths(), TotalFileCount()};
}

}  // namespace kelvaro
