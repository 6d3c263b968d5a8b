#pragma once

// Dialog units to pixels, the way Windows lays out dialog templates: one
// horizontal unit is a quarter of the font's average character width (over
// A-Z and a-z), one vertical unit an eighth of its height.

#include <QFont>
#include <QRect>
#include <QSize>

#include "resources/dialog_template.h"

namespace kelvaro {

// The font every dialog of the program is laid out with and draws its texts
// in. Its size is given in pixels so that the skin bitmaps, drawn at build
// time from the same templates, line up with the controls.
QFont DialogFont();

class DialogUnits {
  public:
    explicit DialogUnits(const QFont& font);

    double baseUnitX() const { return baseX_; }
    double baseUnitY() const { return baseY_; }

    int toPixelsX(int units) const;
    int toPixelsY(int units) const;
    QRect toPixels(const DluRect& rect) const;
    // The client size of a dialog built from the template.
    QSize clientSize(const DialogTemplate& dialog) const;

  private:
    double baseX_;
    double baseY_;
};

}  // namespace kelvaro
