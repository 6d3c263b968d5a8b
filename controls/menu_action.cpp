/*
 * Turns a command item of a menu template into a QAction in the given menu, converting its UTF-8
 * texts to QString on the way.
 */
#include "controls/menu_action.h"

#include <QKeySequence>

namespace kelvaro {

namespace {

QString Text(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

QAction* AddMenuAction(QMenu& menu, const MenuItemTemplate& item) {
    QAction* action = menu.addAction(Text(item.text));
    action->setObjectName(QString::number(item.command));
    // With an empty shortcut the action keeps no key sequence.
    if (!item.shortcut.empty()) action->setShortcut(QKeySequence(Text(item.shortcut)));
    action->setCheckable(item.checkable);
    return action;
}

}  // namespace kelvaro
