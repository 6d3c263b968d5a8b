/*
 * A label that fills no background and, on a text change, repaints through its parent, or by
 * itself without one.
 */
#include "controls/transparent_static.h"

namespace kelvaro {

CTransparentStatic::CTransparentStatic(QWidget* parent) : QLabel(parent) {
    setAutoFillBackground(false);
}

void CTransparentStatic::SetWindowText(const QString& text) {
    setText(text);
    if (QWidget* parent = parentWidget()) {
        // geometry() is in the parent's coordinates, as the parent's repaint() expects.
        parent->repaint(geometry());
    } else {
        repaint();
    }
}

}  // namespace kelvaro
