#pragma once

#include <QIcon>

namespace kelvaro {

// The sizes in which the icon is drawn, and installed into the desktop's
// hicolor icon theme.
inline constexpr int ApplicationIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

// The program's icon, drawn in code at the sizes the desktop asks for.
QIcon ApplicationIcon();
// The icon at one size, square, on a transparent background.
QPixmap DrawApplicationIcon(int size);

}  // namespace kelvaro
