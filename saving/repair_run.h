#pragma once

namespace kelvaro {

// Runs the dialogs of one repair run over the archives of SourceFileList:
// the preview with its analyses, the saving and the completion. Returns when
// the user goes back to the main window, or when the application is ending
// (ApplicationEnding()). Only the user-interface thread calls it.
void RunRepair();

}  // namespace kelvaro
