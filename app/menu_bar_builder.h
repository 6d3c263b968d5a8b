#pragma once

// Builds a window's own copy of menu 135 as a Qt menu bar. Each command item
// is a QAction whose objectName is its command id ("32771"), so that the
// window and its tests find it as the resources name it.

#include <functional>

class QAction;
class QMenuBar;
class QWidget;

namespace kelvaro {

// The bar, a child of `window`; `onCommand` receives the id of every command
// item triggered.
QMenuBar* BuildMainMenuBar(QWidget& window, std::function<void(int)> onCommand);

// The item of the given command id in the window's menu, or nullptr.
QAction* FindMenuCommand(const QWidget& window, int command);

}  // namespace kelvaro
