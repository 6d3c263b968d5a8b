/*
 * Maps a dialog id to the row that says how that dialog uses its skin. The rows are constant, so a
 * caller may keep the pointer it gets.
 */
#include "resources/skin_table.h"

#include <array>

#include "resources/dialog_template.h"
#include "resources/fixed_texts.h"

namespace kelvaro {
namespace {

// The last two values are captionIsAppTitle and swallowsHelpRequest; About turns both off and so
// keeps its own caption.
constexpr std::array kSkins{
    DialogSkin{DialogId::Main, MainSkinFile, BitmapLoad::AtConstruction, true, true},
    DialogSkin{DialogId::About, AboutSkinFile, BitmapLoad::AtConstruction, false, false},
    DialogSkin{DialogId::Analysis, AnalysisSkinFile, BitmapLoad::AtInitialisation, true, true},
    DialogSkin{DialogId::Preview, PreviewSkinFile, BitmapLoad::AtConstruction, true, true},
    DialogSkin{DialogId::FileSaving, FileSavingSkinFile, BitmapLoad::AtInitialisation, true, true},
    DialogSkin{DialogId::ViewLog, ViewLogSkinFile, BitmapLoad::AtInitialisation, true, true},
};

}  // namespace

const DialogSkin* FindDialogSkin(int dialogId) {
    for (const auto& skin : kSkins) {
        if (skin.dialogId == dialogId) return &skin;
    }
    return nullptr;
}

}  // namespace kelvaro
