/*
 * Paints the icon with proportions of the requested size, so that one routine serves each entry of
 * ApplicationIconSizes.
 */
#include "controls/application_icon.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace kelvaro {

// A rounded tile in the product's teal with a zipper running down its middle,
// two teeth of which are mended in amber.
QPixmap DrawApplicationIcon(int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    QLinearGradient tile(0, 0, s, s);
    tile.setColorAt(0, QColor(24, 160, 160));
    tile.setColorAt(1, QColor(14, 74, 110));
    painter.setBrush(tile);
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(QRectF(s * 0.04, s * 0.04, s * 0.92, s * 0.92), s * 0.2, s * 0.2);

    const int teeth = 6;
    // The six teeth share 0.7 of the height from 0.15 down to 0.85; at size 60 each gets 7 pixels.
    const qreal toothHeight = s * 0.7 / teeth;
    for (int i = 0; i < teeth; ++i) {
        const bool mended = i == 2 || i == 3;
        painter.setBrush(mended ? QColor(255, 184, 64) : QColor(236, 246, 248));
        const qreal y = s * 0.15 + i * toothHeight;
        // Even teeth span 0.34 to 0.50 of the width and odd ones 0.50 to 0.66, so the two rows
        // meet at the centre line.
        const qreal x = (i % 2 == 0) ? s * 0.34 : s * 0.5;
        painter.drawRoundedRect(QRectF(x, y + toothHeight * 0.15, s * 0.16, toothHeight * 0.7),
                                s * 0.03, s * 0.03);
    }
    return pixmap;
}

QIcon ApplicationIcon() {
    // Built on the first call, which must come after the application object exists because QPixmap
    // needs it.
    static const QIcon icon = [] {
        QIcon built;
        for (int size : ApplicationIconSizes) built.addPixmap(DrawApplicationIcon(size));
        return built;
    }();
    return icon;
}

}  // namespace kelvaro
