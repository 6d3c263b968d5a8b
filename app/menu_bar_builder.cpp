/*
 * Turns the menu template into Qt menus by walking it recursively: an item with children becomes a
 * submenu, any other goes to AddMenuAction and is wired to one shared callback with its command
 * id.
 */
#include "app/menu_bar_builder.h"

#include <QMenuBar>

#include "controls/menu_action.h"
#include "resources/menu_template.h"

namespace kelvaro {
namespace {

QString Text(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

void AddItems(QMenu& menu, std::span<const MenuItemTemplate> items,
              const std::function<void(int)>& onCommand) {
    for (const MenuItemTemplate& item : items) {
        if (!item.items.empty()) {
            AddItems(*menu.addMenu(Text(item.text)), item.items, onCommand);
            continue;
        }
        QAction* action = AddMenuAction(menu, item);
        const int command = item.command;
        // The lambda holds its own copies of the callback and the id: it runs long after this
        // function has returned, when references to either would dangle.
        QObject::connect(action, &QAction::triggered, action,
                         [onCommand, command] { onCommand(command); });
    }
}

}  // namespace

QMenuBar* BuildMainMenuBar(QWidget& window, std::function<void(int)> onCommand) {
    auto* bar = new QMenuBar(&window);
    for (const MenuItemTemplate& popup : MainMenuTemplate()) {
        AddItems(*bar->addMenu(Text(popup.text)), popup.items, onCommand);
    }
    return bar;
}

QAction* FindMenuCommand(const QWidget& window, int command) {
    // The object name is the id in decimal, so the lookup has to format it the same way.
    return window.findChild<QAction*>(QString::number(command));
}

}  // namespace kelvaro
