/*
 * Turns a colour-keyed picture into a window region by collecting, row by row, the horizontal runs
 * of pixels that differ from the key.
 */
#include "controls/splash_shape.h"

#include <vector>

namespace kelvaro {

QRegion ShapeFromPicture(const QImage& picture, QRgb key) {
    if (picture.isNull()) return {};
    const QImage pixels = picture.convertToFormat(QImage::Format_RGB32);
    // Format_RGB32 stores its pixels with alpha 0xFF, so the key needs the same alpha for the
    // plain comparison to match.
    const QRgb transparent = key | 0xFF000000u;

    std::vector<QRect> runs;
    for (int y = 0; y < pixels.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
        int x = 0;
        while (x < pixels.width()) {
            while (x < pixels.width() && row[x] == transparent) ++x;
            const int start = x;
            while (x < pixels.width() && row[x] != transparent) ++x;
            // A run never continues into the next row.
            if (x > start) runs.emplace_back(start, y, x - start, 1);
        }
    }
    QRegion shape;
    // setRects() requires rectangles sorted by y, then x, without overlap; the scan order above
    // provides that.
    shape.setRects(runs.data(), static_cast<int>(runs.size()));
    return shape;
}

}  // namespace kelvaro
