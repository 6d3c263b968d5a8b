#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "engine/extraction/extraction_outcome.h"

namespace kelvaro {

// What one save did, kept so that its end tells the truth: a save is a
// success only when every entry it met was verified and every archive had
// its folder.
class SaveTally {
  public:
    void CountEntry(const ExtractionOutcome& outcome);
    void CountArchiveNotSaved() { ++archivesNotSaved_; }
    void CountFolder(const std::filesystem::path& folder);

    bool AllRecoveredWhole() const { return notRecoveredWhole_ == 0 && archivesNotSaved_ == 0; }
    // "Saving Completed Successfully" when every entry was verified; otherwise
    // how many were not recovered whole, how many of those were salvaged,
    // how many of their bytes are placeholders and how many (when any) were
    // kept unconfirmed (and archives not saved), pointing to the activity log.
    std::string CompletionMessage() const;
    // The folder a user wants to look into: the one written, or, when the save
    // wrote several, the destination that holds them all. Empty before any.
    std::filesystem::path FolderWritten() const;

  private:
    int entries_ = 0;
    int notRecoveredWhole_ = 0;
    int salvaged_ = 0;
    std::uint64_t placeholders_ = 0;
    std::uint64_t unconfirmed_ = 0;
    int archivesNotSaved_ = 0;
    std::filesystem::path folder_;  // the first folder written
    bool severalFolders_ = false;
};

}  // namespace kelvaro
