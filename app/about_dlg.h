#pragma once

// The About dialog: the version and the maker's web site, sales and support
// addresses as links. A new dialog is made for every showing, so its links
// always start unvisited.

#include "controls/skinned_dialog.h"

namespace kelvaro {

class CAboutDlg : public CSkinnedDialog {
    Q_OBJECT
  public:
    explicit CAboutDlg(QWidget* parent = nullptr);
};

}  // namespace kelvaro
