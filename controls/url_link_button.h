#pragma once

// A push button drawn as a hyperlink: bold, underlined, 14 pixels high, in the
// link colour, the hover colour while the mouse rests on it and purple once
// visited. It draws no face, so the skin shows through. A click is the
// ordinary clicked() signal; with a target set, the click also opens it
// through the desktop shell and marks the link visited.

#include <QPushButton>

#include "controls/colorref.h"

namespace kelvaro {

class CURLLinkButton : public QPushButton {
    Q_OBJECT
  public:
    explicit CURLLinkButton(const QString& text = QString(), QWidget* parent = nullptr);

    void SetVisited(bool visited);
    bool IsVisited() const { return visited_; }
    bool IsHovered() const { return hovered_; }
    // What a click opens (an address or "mailto:..."); empty = owner decides.
    void SetTarget(const QString& target) { target_ = target; }

    COLORREF NormalColor() const { return normalColour_; }
    COLORREF HoverColor() const { return hoverColour_; }
    COLORREF VisitedColor() const { return visitedColour_; }
    COLORREF DisabledColor() const { return disabledColour_; }
    // The colour the next paint uses.
    COLORREF CurrentTextColor() const;
    // The bold underlined font of an enabled link.
    QFont LinkFont() const;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

  private:
    void OpenTarget();

    // Fixed at construction: later palette changes do not touch them.
    COLORREF normalColour_;
    COLORREF hoverColour_;
    COLORREF visitedColour_ = RGB(128, 0, 128);
    COLORREF disabledColour_;
    bool hovered_ = false;
    bool visited_ = false;
    bool keyDown_ = false;
    QString target_;
};

}  // namespace kelvaro
