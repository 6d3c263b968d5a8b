#include "saving/save_tally.h"

namespace kelvaro {

void SaveTally::CountEntry(const ExtractionOutcome& outcome) {
    ++entries_;
    if (!outcome.IsVerified()) ++notRecoveredWhole_;
    if (outcome.kind == ExtractionOutcome::Kind::Salvaged) {
        ++salvaged_;
        placeholders_ += outcome.placeholders;
        unconfirmed_ += outcome.unconfirmed;
    }
}

void SaveTally::CountFolder(const std::filesystem::path& folder) {
    // Archives saved within one second share a folder; others sit side by side
    // in the destination.
    if (folder_.empty()) {
        folder_ = folder;
    } else if (folder != folder_) {
        severalFolders_ = true;
    }
}

std::string SaveTally::CompletionMessage() const {
    if (AllRecoveredWhole()) return "Saving Completed Successfully";
    std::string what;
    if (notRecoveredWhole_ > 0) {
        what = std::to_string(notRecoveredWhole_) + " of " + std::to_string(entries_) + " file" +
               (entries_ == 1 ? "" : "s") + " not recovered whole";
    }
    // A salvaged file looks whole; its placeholders are what the user must
    // not take for the original's bytes, and its unconfirmed bytes what may
    // be wrong though they look right.
    if (salvaged_ > 0) {
        what += ", " + std::to_string(salvaged_) + " salvaged with " +
                std::to_string(placeholders_) + " placeholder byte" +
                (placeholders_ == 1 ? "" : "s");
        if (unconfirmed_ > 0) {
            what += " and " + std::to_string(unconfirmed_) + " unconfirmed byte" +
                    (unconfirmed_ == 1 ? "" : "s");
        }
    }
    if (archivesNotSaved_ > 0) {
        if (!what.empty()) what += ", ";
        what += std::to_string(archivesNotSaved_) + " archive" +
                (archivesNotSaved_ == 1 ? "" : "s") + " not saved";
    }
    return "Saving completed: " + what + ". See the activity log.";
}

std::filesystem::path SaveTally::FolderWritten() const {
    return severalFolders_ ? folder_.parent_path() : folder_;
}

}  // namespace kelvaro
