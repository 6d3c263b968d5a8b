/*
 * Builds the main window with a lambda in place of the repair run: when a run starts, the lambda
 * appends a record to runs and then calls duringRun if a test set it. The helpers work controls by
 * numeric id, and an answer to a prompt must be queued before the click that asks for it.
 */
#include "tests/app/main_window_fixture.h"

#include <QAction>
#include <QPushButton>
#include <QTableWidget>

#include "analysis/run_state.h"
#include "app/menu_bar_builder.h"

namespace kelvaro::test {

MainWindowTest::MainWindowTest() {
    // The lambda reads window, which is null until this assignment is done, so no run may start
    // before then.
    window = std::make_unique<CCalventDlg>(
        settings.InstallFolder().string(), StartupSplash::Skip, [this] {
            RecordedRun run;
            for (const auto& path : SourceFileList().Paths()) {
                run.sources.append(QString::fromStdString(path.string()));
            }
            run.totalFileCount = TotalFileCount();
            run.mainWindowVisible = window->isVisible();
            runs.push_back(run);
            if (duringRun) duringRun();
        });
    window->show();
}

MainWindowTest::~MainWindowTest() {
    // The window goes while runs and duringRun, which its callback reaches through this, still
    // exist.
    window.reset();
}

QString MainWindowTest::Archive(const std::string& name) const {
    // Just the four-byte ZIP local header signature: the file exists, but holds no entries.
    return QString::fromStdString(settings.Dir().Write(name, "PK\x03\x04").string());
}

void MainWindowTest::Browse(const QStringList& files) {
    prompts.ExpectFilesToOpen(files);
    Click(1001);
}

QStringList MainWindowTest::Rows() const {
    const auto* list = window->Control<QTableWidget>(1000);
    QStringList rows;
    for (int row = 0; row < list->rowCount(); ++row) {
        rows.append(list->item(row, 0)->text() + "|" + list->item(row, 1)->text());
    }
    return rows;
}

void MainWindowTest::SelectRow(int row) {
    window->Control<QTableWidget>(1000)->selectRow(row);
}

void MainWindowTest::Expect(const QString& text, const QString& caption, MessageIcon icon,
                            MessageButtons buttons, Answer answer) {
    prompts.ExpectQuestion({text, caption, icon, buttons, answer});
}

std::string MainWindowTest::LogAfterHeader() const {
    const std::string log = settings.Log();
    const std::string banner =
        "************************* Step 1 :- Source Files Selection "
        "***********************\r\n\r\n";
    const auto at = log.find(banner);
    // Without the banner the whole log comes back, so a failing comparison shows all of it.
    return at == std::string::npos ? log : log.substr(at + banner.size());
}

void MainWindowTest::Click(int id) {
    window->Control<QAbstractButton>(id)->click();
}

void MainWindowTest::TriggerMenu(int command) {
    QAction* action = FindMenuCommand(*window, command);
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_NE(action, nullptr) << command;
    ASSERT_TRUE(action->isEnabled()) << command;
    action->trigger();
}

}  // namespace kelvaro::test
