/*
 * Turns what happened to one archive into an exit status, and picks the graver of two statuses so
 * that several results can be folded into one.
 */
#include "cli/archive_result.h"


namespace kelvaro::cli {

namespace {

// The order of gravity is spelled out here and does not depend on the enumerators' numeric values.
int Gravity(ExitStatus status) noexcept {
    switch (status) {
        case ExitStatus::Success:
            return 0;
        case ExitStatus::NotVerified:
            return 1;
        case ExitStatus::ArchiveFailed:
            return 2;
        case ExitStatus::UsageError:
            return 3;
        case ExitStatus::Stopped:
            return 4;
    }
    return 4;
}

}  // namespace

ExitStatus Graver(ExitStatus first, ExitStatus second) noexcept {
    return Gravity(first) >= Gravity(second) ? first : second;
}

ExitStatus ArchiveResult::Status(bool saving) const {
    if (!problem.empty()) return ExitStatus::ArchiveFailed;
    if (!saving) {
        // A missing count is treated like a count of zero.
        if (listedEntries.value_or(0) == 0) return ExitStatus::ArchiveFailed;
        return diagnosis.empty() ? ExitStatus::Success : ExitStatus::NotVerified;
    }
    // Tested before saved, so a save error gives NotVerified even when nothing was marked as
    // saved.
    if (!saveError.empty()) return ExitStatus::NotVerified;
    if (!saved || entries.empty()) return ExitStatus::ArchiveFailed;
    const bool allVerified = entries.Verified() == entries.size();
    return allVerified && unreadable.empty() ? ExitStatus::Success : ExitStatus::NotVerified;
}

}  // namespace kelvaro::cli
