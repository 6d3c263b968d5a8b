#pragma once

// Menu 135, the menu bar of the main window and of the preview, as data: each
// window builds its own copy and keeps its own item states.

#include <span>
#include <string_view>

namespace kelvaro {

inline constexpr int MainMenuId = 135;

namespace MenuCommand {
inline constexpr int SelectFile = 32771;
inline constexpr int SaveCurrentFile = 32775;
inline constexpr int SaveAll = 32776;
inline constexpr int Exit = 32777;
inline constexpr int SkipPreview = 32778;
inline constexpr int ViewLog = 32779;
inline constexpr int AboutUs = 32785;
inline constexpr int Contents = 32786;
inline constexpr int ClearLog = 32788;
inline constexpr int QuickRepair = 32790;
inline constexpr int AdvanceRepair = 32791;
inline constexpr int SalvageDamagedData = 32792;
inline constexpr int SaveRepairedArchive = 32793;
}  // namespace MenuCommand

// An item with a command id, or a pop-up (command 0) holding further items.
// Texts carry their mnemonic after "&".
struct MenuItemTemplate {
    int command = 0;
    std::string_view text;
    std::span<const MenuItemTemplate> items;
    std::string_view shortcut = {};  // as QKeySequence reads it: "Ctrl+O"
    bool checkable = false;          // an option that stays on or off
};

// The top-level pop-ups of menu 135, in their order on the bar.
std::span<const MenuItemTemplate> MainMenuTemplate();

}  // namespace kelvaro
