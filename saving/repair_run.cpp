#include "saving/repair_run.h"

#include "analysis/run_state.h"

namespace kelvaro {

// Until the preview exists, a run goes straight back to the main window, as
// the preview's Back does: the list of the run is emptied.
void RunRepair() { SourceFileList().Clear(); }

}  // namespace kelvaro
