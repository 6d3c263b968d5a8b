/*
 * Paints a dialog's background picture at the pixel size its template takes in the dialog font, so
 * that band and panels line up with the controls. DrawDialogArt converts dialog units to pixels
 * and paints from back to front: the body, the header band with its icon and text, then the
 * panels. The helpers share one QPainter; the pattern and panel helpers save and restore its
 * state, while DrawBand leaves its pen and font changed.
 */
#include "controls/skin_art/dialog_art.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include "controls/application_icon.h"
#include "controls/dialog_units.h"

namespace kelvaro::skin_art {
namespace {

const QColor kBandTop(16, 56, 84);
const QColor kBandBottom(18, 104, 122);
const QColor kAccent(255, 184, 64);
const QColor kBodyTop(247, 249, 251);
const QColor kBodyBottom(233, 238, 243);

void DrawBody(QPainter& painter, const QSize& size) {
    QLinearGradient body(0, 0, 0, size.height());
    body.setColorAt(0, kBodyTop);
    body.setColorAt(1, kBodyBottom);
    painter.fillRect(QRect(QPoint(), size), body);
}

// Diagonal light strokes, fading to the right, give the band some depth
// without competing with its text.
void DrawBandPattern(QPainter& painter, const QRect& band) {
    painter.save();
    // The strokes start and end 10 pixels beyond the band; the clip keeps them off the body.
    painter.setClipRect(band);
    for (int i = 0; i < 14; ++i) {
        // Strokes start a third of the way across and half a band height apart: in a band 600 wide
        // and 80 high at 200, 240, 280 and so on.
        const int x = band.width() / 3 + i * band.height() / 2;
        QColor stroke(255, 255, 255, 10 + (i % 3) * 5);
        painter.setPen(QPen(stroke, band.height() / 5.0));
        painter.drawLine(x, band.bottom() + 10, x + band.height(), band.top() - 10);
    }
    QRadialGradient glow(band.width() * 0.85, band.height() * 0.2, band.width() * 0.4);
    glow.setColorAt(0, QColor(80, 200, 200, 60));
    glow.setColorAt(1, QColor(80, 200, 200, 0));
    painter.fillRect(band, glow);
    painter.restore();
}

void DrawBand(QPainter& painter, const QRect& band, const QString& subject) {
    QLinearGradient gradient(0, 0, band.width(), band.height());
    gradient.setColorAt(0, kBandTop);
    gradient.setColorAt(1, kBandBottom);
    painter.fillRect(band, gradient);
    DrawBandPattern(painter, band);
    // QRect::bottom() is top + height - 1, so in a band 80 high the line covers rows 78 to 80, the
    // last one on the body below.
    painter.fillRect(QRect(0, band.bottom() - 1, band.width(), 3), kAccent);

    // The icon leaves 7 pixels above and below until it reaches 44: a band 50 high gives 36, one
    // 80 high gives 44 with a margin of 18.
    const int iconSize = std::min(band.height() - 14, 44);
    const int margin = (band.height() - iconSize) / 2;
    painter.drawPixmap(margin + 4, margin, ApplicationIcon().pixmap(iconSize, iconSize));

    const int textLeft = margin + 4 + iconSize + 12;
    QFont title(QStringLiteral("DejaVu Sans"));
    title.setBold(true);
    title.setPixelSize(std::clamp(band.height() * 36 / 100, 14, 26));
    QFont caption(QStringLiteral("DejaVu Sans"));
    caption.setPixelSize(std::clamp(band.height() / 5, 10, 13));
    const QFontMetrics titleMetrics(title);
    const QFontMetrics captionMetrics(caption);
    // Title and subject are centred as one block; without a subject the title is centred alone.
    const int block = titleMetrics.height() + (subject.isEmpty() ? 0 : captionMetrics.height());
    const int top = (band.height() - block) / 2;

    painter.setPen(Qt::white);
    painter.setFont(title);
    // drawText takes the baseline here, hence the ascent added to the top of the line.
    painter.drawText(textLeft, top + titleMetrics.ascent(), QStringLiteral("Kelvaro"));
    if (!subject.isEmpty()) {
        painter.setPen(QColor(190, 226, 232));
        painter.setFont(caption);
        painter.drawText(textLeft, top + titleMetrics.height() + captionMetrics.ascent(), subject);
    }
}

void DrawPanel(QPainter& painter, const QRect& panel) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // A soft shadow a little below the panel, then the panel itself.
    for (int i = 3; i >= 1; --i) {
        painter.setPen(Qt::NoPen);
        // The widest layer comes first and is the faintest: alpha 8 at i = 3, 16 at 2 and 24 at 1,
        // so the shadow darkens towards the panel.
        painter.setBrush(QColor(20, 50, 70, 8 * (4 - i)));
        painter.drawRoundedRect(QRectF(panel).translated(0, i).adjusted(-i, -i + 1, i, i), 8, 8);
    }
    painter.setBrush(QColor(255, 255, 255, 235));
    painter.setPen(QPen(QColor(204, 214, 224), 1));
    // The half pixel inset centres the one pixel outline on whole pixels, which keeps it from
    // blurring over two.
    painter.drawRoundedRect(QRectF(panel).adjusted(0.5, 0.5, -0.5, -0.5), 7, 7);
    painter.restore();
}

}  // namespace

QImage DrawDialogArt(const DialogArt& art) {
    // art.dialogId must be the id of a dialog template, whose size becomes the size of the
    // picture.
    const DialogTemplate* dialog = FindDialogTemplate(art.dialogId);
    const DialogUnits units(DialogFont());
    const QSize size = units.clientSize(*dialog);

    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // A new QImage has undefined pixels, so the body goes first: it fills the whole picture.
    DrawBody(painter, size);
    DrawBand(painter, QRect(0, 0, size.width(), units.toPixelsY(art.bandHeight)), art.subject);
    for (const DluRect& panel : art.panels) DrawPanel(painter, units.toPixels(panel));
    return image;
}

}  // namespace kelvaro::skin_art
