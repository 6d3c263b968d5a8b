#pragma once

#include "controls/skinned_dialog.h"

namespace kelvaro {

// The completion dialog: logs the end of the save, offers to open the log, and
// ends the application on every way out.
class CViewLog : public CSkinnedDialog {
    Q_OBJECT
  public:
    explicit CViewLog(QWidget* parent = nullptr);

  protected:
    void OnInitDialog() override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void OnOk();
};

}  // namespace kelvaro
