#pragma once

#include <QIcon>

namespace kelvaro {

// The program's icon, drawn in code at the sizes the desktop asks for.
QIcon ApplicationIcon();

}  // namespace kelvaro
