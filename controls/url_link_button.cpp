#include "controls/url_link_button.h"

#include <QKeyEvent>
#include <QPainter>

#include "controls/desktop_shell.h"

namespace kelvaro {

CURLLinkButton::CURLLinkButton(const QString& text, QWidget* parent)
    : QPushButton(text, parent),
      normalColour_(ToColorRef(palette().color(QPalette::Active, QPalette::Highlight))),
      hoverColour_(ToColorRef(palette().color(QPalette::Active, QPalette::Link))),
      disabledColour_(ToColorRef(palette().color(QPalette::Disabled, QPalette::Text))) {
    // Never the default button: Enter on a link must not reach a default.
    setAutoDefault(false);
    setDefault(false);
    setFlat(true);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    connect(this, &QPushButton::clicked, this, &CURLLinkButton::OpenTarget);
}

void CURLLinkButton::SetVisited(bool visited) {
    visited_ = visited;
    update();
}

COLORREF CURLLinkButton::CurrentTextColor() const {
    if (!isEnabled()) return disabledColour_;
    if (hovered_) return hoverColour_;
    return visited_ ? visitedColour_ : normalColour_;
}

QFont CURLLinkButton::LinkFont() const {
    QFont link = font();
    link.setPixelSize(14);
    link.setWeight(QFont::ExtraBold);
    link.setUnderline(true);
    return link;
}

void CURLLinkButton::paintEvent(QPaintEvent*) {
    // No face and no focus rectangle: only the text, over whatever is behind.
    QPainter painter(this);
    if (isEnabled()) painter.setFont(LinkFont());
    painter.setPen(ToQColor(CurrentTextColor()));
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text());
}

void CURLLinkButton::enterEvent(QEnterEvent* event) {
    QPushButton::enterEvent(event);
    hovered_ = true;
    update();
}

void CURLLinkButton::leaveEvent(QEvent* event) {
    QPushButton::leaveEvent(event);
    hovered_ = false;
    update();
}

void CURLLinkButton::focusOutEvent(QFocusEvent* event) {
    QPushButton::focusOutEvent(event);
    update();
}

// Links are for the mouse: Space and Enter are swallowed, so a link is never
// triggered from the keyboard and Enter on it never reaches the default button.
void CURLLinkButton::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Space:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            keyDown_ = true;
            event->accept();
            return;
        default:
            keyDown_ = false;
            QPushButton::keyPressEvent(event);
    }
}

void CURLLinkButton::keyReleaseEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (event->key() == Qt::Key_Space || (enter && keyDown_)) {
        if (enter) keyDown_ = false;
        event->accept();
        return;
    }
    keyDown_ = false;
    QPushButton::keyReleaseEvent(event);
}

void CURLLinkButton::OpenTarget() {
    if (target_.isEmpty()) return;
    CurrentDesktopShell().open(target_);
    SetVisited(true);
}

}  // namespace kelvaro
