#include "controls/transparent_static2.h"

#include <QPainter>

namespace kelvaro {

CTransparentStatic2::CTransparentStatic2(QWidget* parent) : QLabel(parent) {
    setAutoFillBackground(false);
}

void CTransparentStatic2::SetWindowText(const QString& text) {
    setText(text);
    repaint();
}

void CTransparentStatic2::TakeSnapshot() {
    QWidget* parent = parentWidget();
    if (!parent || size().isEmpty()) return;
    // The parent's own painting only (its background and skin), without any
    // child: the text of this control must not end up in its own background.
    QPixmap snapshot(size());
    snapshot.fill(parent->palette().color(parent->backgroundRole()));
    parent->render(&snapshot, QPoint(), QRegion(geometry()), QWidget::DrawWindowBackground);
    snapshot_ = snapshot;
    // From now on this control paints every one of its pixels itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CTransparentStatic2::paintEvent(QPaintEvent* event) {
    if (snapshot_.isNull()) {
        // The parent has just painted the same pixels here; keep a copy.
        TakeSnapshot();
    } else {
        QPainter painter(this);
        painter.drawPixmap(0, 0, snapshot_);
    }
    QLabel::paintEvent(event);
}

}  // namespace kelvaro
