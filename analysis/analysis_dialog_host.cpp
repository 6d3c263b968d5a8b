/*
 * Gives the worker thread access to the dialog and the preview by wrapping each use of them in a
 * lambda for CallOnInterfaceThread. Answers come back through local variables that the lambda
 * captures by reference, which is sound only because the call waits until the lambda has run.
 */
#include "analysis/analysis_dialog_host.h"

#include "analysis/interface_call.h"
#include "analysis/progress_bar_dialog.h"
#include "controls/prompts.h"

namespace kelvaro {

// Both are kept as references, so they must outlive this host.
AnalysisDialogHost::AnalysisDialogHost(CProgressBar& dialog, PreviewTarget& preview)
    : dialog_(dialog), preview_(preview) {}

int AnalysisDialogHost::CurrentArchiveNumber() {
    int number = 0;
    CallOnInterfaceThread(dialog_, [&] { number = preview_.CurrentArchiveNumber(); });
    return number;
}

int AnalysisDialogHost::RowCount() {
    int count = 0;
    CallOnInterfaceThread(dialog_, [&] { count = preview_.RowCount(); });
    return count;
}

void AnalysisDialogHost::ClearRows() {
    CallOnInterfaceThread(dialog_, [&] { preview_.ClearRows(); });
}

void AnalysisDialogHost::AppendRows(int firstIndex, const ListedEntries& rows) {
    // The rows are captured by reference, so the batch must stay unchanged until the call returns.
    CallOnInterfaceThread(dialog_, [&] { preview_.AppendRows(firstIndex, rows); });
}

void AnalysisDialogHost::ShowListedCount(int count) {
    CallOnInterfaceThread(dialog_, [&] { preview_.ShowListedCount(count); });
}

int AnalysisDialogHost::Progress() {
    int percent = 0;
    CallOnInterfaceThread(dialog_, [&] { percent = dialog_.ShownProgress(); });
    return percent;
}

void AnalysisDialogHost::SetProgress(int percent) {
    CallOnInterfaceThread(dialog_, [&] { dialog_.ShowProgress(percent); });
}

void AnalysisDialogHost::Message(std::string_view text, std::string_view caption, NoticeIcon icon) {
    // Every icon other than Question is shown as Information.
    const MessageIcon shown =
        icon == NoticeIcon::Question ? MessageIcon::Question : MessageIcon::Information;
    CallOnInterfaceThread(dialog_, [&] {
        // The answer is dropped, since OK is the only button. The views are converted while the
        // caller still waits, so their text is still there.
        CurrentPrompts().ask(ToQString(text), ToQString(caption), shown, MessageButtons::Ok);
    });
}

void AnalysisDialogHost::Finished() {
    CallOnInterfaceThread(dialog_, [&] { dialog_.OnWorkerFinished(); });
}

}  // namespace kelvaro
