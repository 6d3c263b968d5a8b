#pragma once

// The progress bar of the progress dialogs: a solid bar, the empty track and
// the percentage centred across both, each half of the text in the other
// part's colour so the digits stay readable where the bar passes under them.
// Its methods are the progress-bar message set; workers reach them through a
// blocking call onto the user-interface thread.

#include <QWidget>

#include "controls/colorref.h"

namespace kelvaro {

struct PBRANGE {
    int iLow = 0;
    int iHigh = 0;
};

class CTextProgressCtrl : public QWidget {
    Q_OBJECT
  public:
    explicit CTextProgressCtrl(QWidget* parent = nullptr);

    // Ranges are only stored: nothing is redrawn before the next position
    // change or paint.
    void SetRange(std::uint16_t low, std::uint16_t high);
    void SetRange32(int low, int high);
    // Stores the position unclamped and returns the previous one. Redraws at
    // once, and only, when the filled width in pixels changes.
    Q_INVOKABLE int SetPos(int position);
    Q_INVOKABLE int GetPos() const { return position_; }
    int OffsetPos(int delta) { return SetPos(position_ + delta); }
    int SetStep(int step);
    int StepIt() { return SetPos(position_ + step_); }
    // The low end when `wantLow`, else the high end; fills `range` if given.
    int GetRange(bool wantLow, PBRANGE* range = nullptr) const;

    // Colours are 0x00BBGGRR; CLR_DEFAULT means the system colour, resolved at
    // paint time. Each returns the previous value.
    COLORREF SetBarColor(COLORREF colour);
    COLORREF SetBkColor(COLORREF colour);
    COLORREF SetTextColor(COLORREF colour);
    void SetShowText(bool show);

    // A thin sunken border inside the control's rectangle.
    void SetStaticEdge(bool edge);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    COLORREF ReplaceColour(COLORREF& member, COLORREF colour);
    QRect BarRect() const;
    // full x (position - low) / (high - low), truncated toward zero; only
    // for a non-empty range.
    int Scaled(int full) const;
    QColor BarColour() const;
    QColor BackgroundColour() const;

    int position_ = 0;
    int step_ = 1;
    int rangeHigh_ = 100;
    int rangeLow_ = 0;
    bool showText_ = true;
    int barWidthCache_ = -1;  // filled width at the last position change; -1 = none yet
    COLORREF barColour_ = CLR_DEFAULT;
    COLORREF backgroundColour_ = CLR_DEFAULT;
    COLORREF textColour_ = CLR_DEFAULT;
    bool staticEdge_ = false;
};

}  // namespace kelvaro
