#pragma once

#include "analysis/analysis_host.h"
#include "analysis/preview_target.h"

namespace kelvaro {

class CProgressBar;

// The worker's side of the analysis dialog and the preview: every call is
// carried onto the interface thread and applied before it returns.
class AnalysisDialogHost final : public AnalysisHost {
  public:
    AnalysisDialogHost(CProgressBar& dialog, PreviewTarget& preview);

    int CurrentArchiveNumber() override;
    int RowCount() override;
    void ClearRows() override;
    void AppendRows(int firstIndex, const ListedEntries& rows) override;
    void ShowListedCount(int count) override;
    int Progress() override;
    void SetProgress(int percent) override;
    void Message(std::string_view text, std::string_view caption, NoticeIcon icon) override;
    void Finished() override;

  private:
    CProgressBar& dialog_;
    PreviewTarget& preview_;
};

}  // namespace kelvaro
