#pragma once

// How each dialog wears its skin: which bitmap, when it is loaded, whether the
// caption becomes AppTitle and whether F1's help request is swallowed.

#include <string_view>

namespace kelvaro {

enum class BitmapLoad { AtConstruction, AtInitialisation };

struct DialogSkin {
    int dialogId = 0;
    std::string_view bitmapFile;  // appended to SkinFolder()
    BitmapLoad load = BitmapLoad::AtConstruction;
    bool captionIsAppTitle = true;
    bool swallowsHelpRequest = true;
};

// The skin of the given dialog id, or nullptr for a dialog that wears none.
const DialogSkin* FindDialogSkin(int dialogId);

}  // namespace kelvaro
