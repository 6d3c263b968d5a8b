/*
 * Turns an open that may throw into an outcome, and closes the archive again unless it opened.
 */
#include "analysis/open_with_progress.h"

#include <exception>

namespace kelvaro {

OpenOutcome OpenWithProgress(CZipArchive& archive, const std::filesystem::path& path,
                             std::uint64_t signatureOffset, OpenProgressListener listener) {
    archive.SetOpenProgressListener(std::move(listener));
    OpenOutcome outcome = OpenOutcome::Opened;
    try {
        archive.OpenArchive(path, 0, 1, signatureOffset);
    } catch (const WorkerStopped&) {
        // WorkerStopped does not derive from std::exception, so it needs a handler of its own.
        outcome = OpenOutcome::Stopped;
    } catch (const std::exception&) {
        outcome = OpenOutcome::Failed;
    }
    // Reached after a caught exception too, so the listener is gone before the close.
    archive.SetOpenProgressListener({});
    if (outcome != OpenOutcome::Opened) archive.CloseArchive(true);
    return outcome;
}

}  // namespace kelvaro
