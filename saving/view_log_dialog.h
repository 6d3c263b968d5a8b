#pragma once

#include "controls/skinned_dialog.h"

namespace kelvaro {

// The completion dialog: logs the end of the save, says how it came out,
// offers to open the log and the folder written, and ends the application on
// every way out.
class CViewLog : public CSkinnedDialog {
    Q_OBJECT
  public:
    // `message` says how the save came out; Open Folder opens `folder` with the
    // desktop's file manager (hidden when empty).
    explicit CViewLog(const QString& message = QStringLiteral("Saving Completed Successfully"),
                      const QString& folder = QString(), QWidget* parent = nullptr);

  protected:
    void OnInitDialog() override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void OnOk();
};

}  // namespace kelvaro
