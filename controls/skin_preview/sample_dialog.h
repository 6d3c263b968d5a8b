#pragma once

// A skinned dialog that holds one of every custom control in a realistic
// state, to look at the skin as a user would.

#include "controls/skinned_dialog.h"

namespace kelvaro::skin_preview {

class SampleDialog : public CSkinnedDialog {
    Q_OBJECT
  public:
    explicit SampleDialog(QWidget* parent = nullptr);
};

// Fills a dialog of the program with plausible run-time content (rows,
// positions, texts), as it would look in the middle of a repair.
void FillWithSampleContent(CSkinnedDialog& dialog);

}  // namespace kelvaro::skin_preview
