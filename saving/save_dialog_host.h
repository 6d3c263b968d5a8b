#pragma once

#include <QString>

#include "saving/save_host.h"
#include "saving/save_tally.h"

namespace kelvaro {

class CFileSave;

// The worker's side of the file saving dialog: every call is carried onto the
// interface thread and applied before it returns. It also keeps the save's
// tally, which the dialog reads only after the worker's last call.
class SaveDialogHost final : public SaveHost {
  public:
    explicit SaveDialogHost(CFileSave& dialog) : dialog_(dialog) {}

    void SetCurrentProgress(int percent) override;
    void SetOverallProgress(int percent) override;
    void ShowArchive(const std::filesystem::path& archive) override;
    void ShowArchiveNumber(int number) override;
    void ShowArchiveCount(int count) override;
    void ShowDestinationFolder(const std::filesystem::path& folder) override;
    void EntrySaved(std::size_t index, const CFileHeader& entry,
                    const ExtractionOutcome& outcome) override;
    void ArchiveNotSaved(const std::string& why) override;
    void SavingDone() override;

    const SaveTally& Tally() const { return tally_; }

  private:
    void ShowText(int id, const QString& text);

    CFileSave& dialog_;
    SaveTally tally_;
};

}  // namespace kelvaro
