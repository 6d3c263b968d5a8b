/*
 * Keeps the menu bar as a tree of constant arrays, in which a pop-up points to the array of its
 * items and no pop-up owns anything. Windows get the tree through MainMenuTemplate and walk it to
 * build their own menus. An item array has to be defined before the pop-up that refers to it.
 */
#include "resources/menu_template.h"

#include <array>

namespace kelvaro {
namespace {

using namespace MenuCommand;

constexpr MenuItemTemplate Command(int command, std::string_view text,
                                   std::string_view shortcut = {}) {
    return {command, text, {}, shortcut};
}

constexpr MenuItemTemplate Option(int command, std::string_view text) {
    return {command, text, {}, {}, true};
}

// Only a pointer and a length are kept, so the array passed in needs static storage, as the
// constants below have.
constexpr MenuItemTemplate Popup(std::string_view text, std::span<const MenuItemTemplate> items) {
    return {0, text, items};
}

constexpr std::array kFile{
    Command(SelectFile, "&Select File", "Ctrl+O"),
    Command(SaveCurrentFile, "Save &Current File"),
    Command(SaveAll, "Save &All"),
    Command(SaveRepairedArchive, "Save &Repaired Archive..."),
    Command(Exit, "E&xit"),
};

constexpr std::array kRepairMode{
    Command(QuickRepair, "&Quick Repair"),
    Command(AdvanceRepair, "&Advance Repair"),
};

constexpr std::array kOption{
    Popup("&Repair Mode", kRepairMode),
    Command(SkipPreview, "&Skip Preview"),
    Option(SalvageDamagedData, "Salvage &Damaged Data"),
    Command(ViewLog, "&View Log"),
    Command(ClearLog, "C&lear Log"),
};

constexpr std::array kHelp{
    Command(AboutUs, "&About Us "),
    Command(Contents, "&Contents"),
};

constexpr std::array kMainMenu{
    Popup("&File", kFile),
    Popup("&Option", kOption),
    Popup("&Help", kHelp),
};

}  // namespace

// The result stays valid for the whole run, since it views static data.
std::span<const MenuItemTemplate> MainMenuTemplate() {
    return kMainMenu;
}

}  // namespace kelvaro
