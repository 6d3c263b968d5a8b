#pragma once

// A static text over a skinned parent whose content changes at run time. A new
// text first has the parent repaint its background under the control, so a
// shorter text leaves nothing of the longer one behind.

#include <QLabel>

namespace kelvaro {

class CTransparentStatic : public QLabel {
    Q_OBJECT
  public:
    explicit CTransparentStatic(QWidget* parent = nullptr);

    // Sets the text and repaints the parent under the control at once.
    void SetWindowText(const QString& text);
};

}  // namespace kelvaro
