/*
 * Paints the splash picture in two passes. DrawContent paints card, badge, texts and progress line
 * with antialiasing onto a transparent layer. DrawSplashArt then turns the layer into an opaque
 * picture in which a pixel is either part of the splash or has the key colour, so the window
 * showing it can cut the outside away. Positions are fixed pixels in a picture of 460 by 280.
 */
#include "controls/skin_art/splash_art.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include "controls/application_icon.h"
#include "resources/fixed_texts.h"

namespace kelvaro::skin_art {
namespace {

constexpr int kWidth = 460;
constexpr int kHeight = 280;
const QRgb kKey = qRgb(255, 0, 240);

// The card spans x 28 to 452 and y 28 to 272, the badge 4 to 108 both ways. United into one path,
// they are filled and clipped as a single shape, with no seam where they overlap.
QPainterPath Outline() {
    QPainterPath card;
    card.addRoundedRect(QRectF(28, 28, kWidth - 36, kHeight - 36), 22, 22);
    QPainterPath badge;
    badge.addEllipse(QRectF(4, 4, 104, 104));
    return card.united(badge);
}

void DrawContent(QPainter& painter) {
    const QPainterPath outline = Outline();
    QLinearGradient fill(0, 0, kWidth, kHeight);
    fill.setColorAt(0, QColor(16, 56, 84));
    fill.setColorAt(0.65, QColor(18, 104, 122));
    fill.setColorAt(1, QColor(28, 140, 140));
    painter.fillPath(outline, fill);

    painter.save();
    painter.setClipPath(outline);
    for (int i = 0; i < 9; ++i) {
        painter.setPen(QPen(QColor(255, 255, 255, 12 + (i % 3) * 6), 26));
        const int x = 170 + i * 46;
        painter.drawLine(x, kHeight + 20, x + 220, -20);
    }
    painter.restore();

    painter.setPen(QPen(QColor(255, 184, 64), 4));
    painter.setBrush(QColor(12, 44, 66));
    // With its 4 pixel pen the circle reaches from 8 to 104, so 4 pixels of the badge from Outline
    // stay visible around it.
    painter.drawEllipse(QRectF(10, 10, 92, 92));
    painter.drawPixmap(26, 26, ApplicationIcon().pixmap(60, 60));

    QFont title(QStringLiteral("DejaVu Sans"));
    title.setBold(true);
    title.setPixelSize(46);
    painter.setFont(title);
    painter.setPen(Qt::white);
    painter.drawText(QPointF(126, 100), QStringLiteral("Kelvaro"));

    QFont body(QStringLiteral("DejaVu Sans"));
    body.setPixelSize(15);
    painter.setFont(body);
    painter.setPen(QColor(196, 230, 236));
    painter.drawText(QPointF(128, 128), QStringLiteral("Repair for damaged ZIP archives"));

    body.setPixelSize(12);
    painter.setFont(body);
    painter.setPen(QColor(150, 200, 210));
    painter.drawText(QPointF(60, kHeight - 30),
                     QString::fromUtf8(VersionText.data(), qsizetype(VersionText.size())));
    // The right edge is at 420, where the progress line below also ends (60 + 360).
    painter.drawText(QRectF(0, kHeight - 44, kWidth - 40, 20), Qt::AlignRight,
                     QStringLiteral("Preparing the workspace\u2026"));

    // A thin progress line, as a promise of what comes next.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 40));
    painter.drawRoundedRect(QRectF(60, kHeight - 62, kWidth - 100, 5), 2.5, 2.5);
    painter.setBrush(QColor(255, 184, 64));
    // The filled part is 62 percent of the 360 pixel track, about 223 pixels. It belongs to the
    // picture and does not move.
    painter.drawRoundedRect(QRectF(60, kHeight - 62, (kWidth - 100) * 0.62, 5), 2.5, 2.5);
}

}  // namespace

QImage DrawSplashArt() {
    QImage layer(kWidth, kHeight, QImage::Format_ARGB32);
    // A new QImage has undefined pixels; those that nothing is painted on need alpha 0 to become
    // the key later.
    layer.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the layer's pixels are read below.
        QPainter painter(&layer);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        DrawContent(painter);
    }
    // Keying: half-covered edge pixels or more keep their own colour at full
    // strength, the rest become the key. Nothing in between is ever written.
    QImage keyed(kWidth, kHeight, QImage::Format_RGB32);
    for (int y = 0; y < kHeight; ++y) {
        // Both formats store one 32-bit QRgb per pixel, which is what lets the scan lines be cast.
        const auto* source = reinterpret_cast<const QRgb*>(layer.constScanLine(y));
        auto* target = reinterpret_cast<QRgb*>(keyed.scanLine(y));
        for (int x = 0; x < kWidth; ++x) {
            const QRgb pixel = source[x];
            // Alpha 128 still counts as picture, 127 becomes the key. A picture pixel equal to the
            // key then has its blue changed from 240 to 241.
            QRgb colour = qAlpha(pixel) >= 128 ? (qUnpremultiply(pixel) | 0xFF000000u) : kKey;
            // An opaque pixel that happens to equal the key would be cut out.
            if (qAlpha(pixel) >= 128 && (colour & 0xFFFFFFu) == (kKey & 0xFFFFFFu)) colour ^= 1;
            target[x] = colour;
        }
    }
    return keyed;
}

}  // namespace kelvaro::skin_art
