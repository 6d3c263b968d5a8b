#include "saving/repair_run.h"

#include "analysis/archive_facades.h"
#include "controls/application_end.h"
#include "saving/file_save_dialog.h"
#include "saving/preview_dialog.h"

namespace kelvaro {

void RunRepair() {
    CPreview preview;
    preview.exec();
    if (ApplicationEnding()) return;
    // A save that the preview handed over is never followed by the preview:
    // it ends the application one way or another.
    if (const auto& save = preview.HandedOverSave()) {
        CFileSave saving(*save, SaveFacade());
        saving.RunModal();
    }
}

}  // namespace kelvaro
