#pragma once

#include <QImage>

namespace kelvaro::skin_art {

// The splash picture: a rounded card with a round badge breaking out of its
// top-left corner, everything outside keyed with RGB(255, 0, 240). Edge
// pixels are drawn at full opacity in their own colour, so no pink fringe
// appears where the key is cut away.
QImage DrawSplashArt();

}  // namespace kelvaro::skin_art
