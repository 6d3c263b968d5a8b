/*
 * Measures a font once to get the size of a dialog unit, then scales template coordinates to whole
 * pixels with it.
 */
#include "controls/dialog_units.h"

#include <QFontMetricsF>
#include <QtMath>

namespace kelvaro {

QFont DialogFont() {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(11);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

DialogUnits::DialogUnits(const QFont& font) {
    const QFontMetricsF metrics(font);
    static const QString alphabet =
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // Kept as a fraction, so rounding happens once per converted coordinate and does not build up
    // across a wide dialog.
    baseX_ = metrics.horizontalAdvance(alphabet) / static_cast<double>(alphabet.size());
    baseY_ = qCeil(metrics.height());
}

int DialogUnits::toPixelsX(int units) const {
    return qRound(units * baseX_ / 4.0);
}

int DialogUnits::toPixelsY(int units) const {
    return qRound(units * baseY_ / 8.0);
}

QRect DialogUnits::toPixels(const DluRect& rect) const {
    // Both edges are converted, as MapDialogRect does, so that neighbours
    // meet where their units meet.
    const int left = toPixelsX(rect.x);
    const int top = toPixelsY(rect.y);
    // With baseX_ 6.5, x 1 and width 1 give edges 2 and 3, so 1 pixel; converting the width alone
    // would give 2 and overlap the neighbour.
    const int right = toPixelsX(rect.x + rect.width);
    const int bottom = toPixelsY(rect.y + rect.height);
    return QRect(left, top, right - left, bottom - top);
}

QSize DialogUnits::clientSize(const DialogTemplate& dialog) const {
    return QSize(toPixelsX(dialog.width), toPixelsY(dialog.height));
}

}  // namespace kelvaro
