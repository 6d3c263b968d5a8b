#pragma once

// The skin bitmaps of the dialogs: a calm light body, a header band with the
// product's name and the dialog's subject, and soft panels behind the groups
// of controls, all placed from the dialog templates.

#include <QImage>
#include <QString>
#include <vector>

#include "resources/dialog_template.h"

namespace kelvaro::skin_art {

struct DialogArt {
    int dialogId = 0;
    QString subject;              // shown under the product name in the band
    int bandHeight = 0;           // dialog units
    std::vector<DluRect> panels;  // dialog units
};

QImage DrawDialogArt(const DialogArt& art);

}  // namespace kelvaro::skin_art
