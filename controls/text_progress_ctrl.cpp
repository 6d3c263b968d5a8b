/*
 * Draws a progress bar with a percentage over it. Position and range are stored as given, and
 * Scaled() turns them into pixels or percent for both SetPos() and paintEvent(). SetPos() repaints
 * only when the filled width differs from the cached one, so a resize or a change of the edge
 * discards that cache.
 */
#include "controls/text_progress_ctrl.h"

#include <QPainter>
#include <QPalette>
#include <algorithm>
#include <cstdint>

namespace kelvaro {

CTextProgressCtrl::CTextProgressCtrl(QWidget* parent) : QWidget(parent) {
    // Every pixel is painted by paintEvent, so nothing needs erasing first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CTextProgressCtrl::SetRange(std::uint16_t low, std::uint16_t high) {
    rangeLow_ = low;
    rangeHigh_ = high;
}

void CTextProgressCtrl::SetRange32(int low, int high) {
    rangeLow_ = low;
    rangeHigh_ = high;
}

int CTextProgressCtrl::SetPos(int position) {
    const int previous = position_;
    position_ = position;
    // The check also keeps Scaled() from dividing by a zero span; the new position has been stored
    // all the same.
    if (rangeHigh_ <= rangeLow_) return previous;  // an empty range draws nothing

    // For a bar 50 pixels wide and the range 0 to 100, positions 40 and 41 both give 20, so going
    // from one to the other repaints nothing.
    const int width = Scaled(BarRect().width());
    if (width != barWidthCache_) {
        barWidthCache_ = width;
        repaint();
    }
    return previous;
}

int CTextProgressCtrl::SetStep(int step) {
    const int previous = step_;
    step_ = step;
    return previous;
}

int CTextProgressCtrl::GetRange(bool wantLow, PBRANGE* range) const {
    if (range) *range = {rangeLow_, rangeHigh_};
    return wantLow ? rangeLow_ : rangeHigh_;
}

COLORREF CTextProgressCtrl::ReplaceColour(COLORREF& member, COLORREF colour) {
    // update() only queues a paint event, so the paint already sees the colour assigned below.
    update();
    const COLORREF previous = member;
    member = colour;
    return previous;
}

COLORREF CTextProgressCtrl::SetBarColor(COLORREF colour) {
    return ReplaceColour(barColour_, colour);
}

COLORREF CTextProgressCtrl::SetBkColor(COLORREF colour) {
    return ReplaceColour(backgroundColour_, colour);
}

COLORREF CTextProgressCtrl::SetTextColor(COLORREF colour) {
    return ReplaceColour(textColour_, colour);
}

void CTextProgressCtrl::SetShowText(bool show) {
    if (show != showText_) update();
    showText_ = show;
}

void CTextProgressCtrl::SetStaticEdge(bool edge) {
    staticEdge_ = edge;
    // The edge takes two pixels off the bar's width, so a width cached for the old area must not
    // be compared with one for the new.
    barWidthCache_ = -1;
    update();
}

void CTextProgressCtrl::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    barWidthCache_ = -1;
}

QRect CTextProgressCtrl::BarRect() const {
    return staticEdge_ ? rect().adjusted(1, 1, -1, -1) : rect();
}

int CTextProgressCtrl::Scaled(int full) const {
    // Exact integer arithmetic, truncating toward zero: in floating point
    // 57 of 0-100 would come out as 56.999... and show as 56 %.
    const std::int64_t done = std::int64_t{position_} - rangeLow_;
    // Widened before subtracting, since the ends of a range can lie further apart than an int can
    // hold. Position 30 in the range 20 to 60 gives done = 10 and span = 40, so a full width of
    // 200 yields 50.
    const std::int64_t span = std::int64_t{rangeHigh_} - rangeLow_;
    return static_cast<int>(std::int64_t{full} * done / span);
}

QColor CTextProgressCtrl::BarColour() const {
    return barColour_ == CLR_DEFAULT ? palette().color(QPalette::Highlight) : ToQColor(barColour_);
}

QColor CTextProgressCtrl::BackgroundColour() const {
    return backgroundColour_ == CLR_DEFAULT ? palette().color(QPalette::Base)
                                            : ToQColor(backgroundColour_);
}

void CTextProgressCtrl::paintEvent(QPaintEvent*) {
    // Painting goes to Qt's backing store and reaches the screen in one
    // transfer, which is what keeps frequent updates flicker-free.
    QPainter painter(this);
    if (staticEdge_) {
        painter.setPen(palette().color(QPalette::Mid));
        // A one-pixel pen draws the right and bottom lines just outside the given rectangle, hence
        // the -1 to keep them inside the control.
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
    if (rangeLow_ >= rangeHigh_) return;

    const QColor bar = BarColour();
    const QColor background = BackgroundColour();
    const QRect client = BarRect();

    // Above the range the filled part is clipped at the edge; below it the
    // filled part is empty.
    const int filledWidth = std::clamp(Scaled(client.width()), 0, client.width());
    const QRect filled(client.left(), client.top(), filledWidth, client.height());
    const QRect empty(client.left() + filledWidth, client.top(), client.width() - filledWidth,
                      client.height());
    painter.fillRect(filled, bar);
    painter.fillRect(empty, background);

    if (!showText_) return;
    // Unlike the filled width, the percentage is not clamped: position 120 in 0 to 100 fills the
    // bar and reads 120 %.
    const QString text = QString::number(Scaled(100)) + QStringLiteral(" %");
    painter.setFont(parentWidget() ? parentWidget()->font() : font());
    const int flags = Qt::AlignCenter | Qt::TextSingleLine;
    // An invalid colour stands for CLR_DEFAULT and selects the two-coloured text below.
    const QColor fixedText = textColour_ == CLR_DEFAULT ? QColor() : ToQColor(textColour_);

    // The whole text is drawn twice at the same place, clipped to one part each time, so a digit
    // across the boundary changes colour within its shape. At 25 % of 200 pixels the first pass
    // covers x = 0 to 49 and the second starts at 50.
    painter.setClipRect(filled);
    painter.setPen(fixedText.isValid() ? fixedText : background);
    painter.drawText(client, flags, text);
    painter.setClipRect(empty);
    painter.setPen(fixedText.isValid() ? fixedText : bar);
    painter.drawText(client, flags, text);
}

}  // namespace kelvaro
