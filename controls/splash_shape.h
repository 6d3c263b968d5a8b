#pragma once

#include <QImage>
#include <QRegion>

namespace kelvaro {

// The shape of a picture keyed with one colour: every pixel whose colour
// differs from `key` belongs to it, as one-pixel-high runs per row; exact
// equality is transparent, there is no tolerance. Alpha is ignored. An empty
// picture has no shape.
QRegion ShapeFromPicture(const QImage& picture, QRgb key);

}  // namespace kelvaro
