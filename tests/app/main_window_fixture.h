#pragma once

// A main window of its own for each test: a private installation (the log
// goes to its FilePath folder), scripted message boxes and file choosers, a
// recording desktop shell, and a repair run that records what it was given.

#include <gtest/gtest.h>

#include <QStringList>
#include <functional>
#include <memory>
#include <string>

#include "app/calvent_dlg.h"
#include "tests/analysis/installed_settings.h"
#include "tests/controls/support/scripted_seams.h"

namespace kelvaro::test {

// What the repair run saw when the main window started it.
struct RecordedRun {
    QStringList sources;
    int totalFileCount = -1;
    bool mainWindowVisible = true;
};

class MainWindowTest : public ::testing::Test {
  protected:
    MainWindowTest();
    ~MainWindowTest() override;

    // An existing archive file in the test's folder.
    QString Archive(const std::string& name) const;
    // Browse, with the file dialog answering `files`.
    void Browse(const QStringList& files);
    QStringList Rows() const;  // "number|path" per row
    void SelectRow(int row);
    void Expect(const QString& text, const QString& caption, MessageIcon icon,
                MessageButtons buttons, Answer answer);
    // The log written since the window's start header.
    std::string LogAfterHeader() const;
    void Click(int id);
    void TriggerMenu(int command);

    InstalledSettings settings;
    ScriptedPrompts prompts;
    RecordingShell shell;
    std::vector<RecordedRun> runs;
    std::function<void()> duringRun;  // run inside the repair run, after recording
    std::unique_ptr<CCalventDlg> window;
};

}  // namespace kelvaro::test
