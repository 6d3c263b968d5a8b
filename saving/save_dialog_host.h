#pragma once

#include <QString>

#include "saving/save_host.h"

namespace kelvaro {

class CFileSave;

// The worker's side of the file saving dialog: every call is carried onto the
// interface thread and applied before it returns.
class SaveDialogHost final : public SaveHost {
  public:
    explicit SaveDialogHost(CFileSave& dialog) : dialog_(dialog) {}

    void SetCurrentProgress(int percent) override;
    void SetOverallProgress(int percent) override;
    void ShowArchive(const std::filesystem::path& archive) override;
    void ShowArchiveNumber(int number) override;
    void ShowArchiveCount(int count) override;
    void ShowDestinationFolder(const std::filesystem::path& folder) override;
    void SavingDone() override;

  private:
    void ShowText(int id, const QString& text);

    CFileSave& dialog_;
};

}  // namespace kelvaro
