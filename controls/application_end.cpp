#include "controls/application_end.h"

#include <QApplication>
#include <QDialog>

namespace kelvaro {
namespace {
RunningWork* runningWork = nullptr;
bool ending = false;
}  // namespace

void SetRunningWork(RunningWork* work) {
    runningWork = work;
}

void EndApplication() {
    if (ending) return;
    ending = true;
    if (RunningWork* work = runningWork) {
        runningWork = nullptr;
        work->StopAndWait();
    }
    // The dialogs' own close handling asks questions; the base class's does not.
    // Each modal loop quits once the loops nested inside it have returned.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<QDialog*>(widget)) dialog->QDialog::done(QDialog::Rejected);
    }
}

bool ApplicationEnding() {
    return ending;
}

void ResetApplicationEnding() {
    ending = false;
}

}  // namespace kelvaro
