#pragma once

#include <QAction>
#include <QMenu>

#include "resources/menu_template.h"

namespace kelvaro {

// Adds the template's command item to menu: its text with its mnemonic, its
// shortcut, whether it is an option that stays checked, and its command id
// as its objectName, by which code and tests find it.
QAction* AddMenuAction(QMenu& menu, const MenuItemTemplate& item);

}  // namespace kelvaro
