// The desktop shell with real processes standing in for xdg-open: a viewer
// outlives the program that asked for it, and the shell knows while the
// viewer it started runs.
#include "controls/qt_desktop_shell.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QThread>
#include <filesystem>
#include <functional>

#include "tests/support/temp_dir.h"

namespace kelvaro {
namespace {

namespace fs = std::filesystem;

// An opener that takes its time, as xdg-open does while it finds the editor,
// and then leaves the address it was given in `mark`.
fs::path SlowOpener(const test::TempDir& dir, const std::string& seconds) {
    const fs::path script =
        dir.Write("opener", "#!/bin/sh\nsleep " + seconds + "\nprintf '%s' \"$1\" > '" +
                                (dir / "mark").string() + "'\n");
    fs::permissions(script, fs::perms::owner_all);
    return script;
}

bool WaitFor(const std::function<bool()>& condition, int milliseconds) {
    QDeadlineTimer deadline(milliseconds);
    while (!deadline.hasExpired()) {
        if (condition()) return true;
        QThread::msleep(20);
    }
    return condition();
}

TEST(QtDesktopShellTest, AViewerAskedForJustBeforeTheProgramEndsStillOpens) {
    const test::TempDir dir;
    const fs::path opener = SlowOpener(dir, "0.5");
    QProcess program;
    program.start(QStringLiteral(OPEN_AND_END_PATH), {QString::fromStdString(opener.string()),
                                                      QStringLiteral("/logs/Activity Log.txt")});
    ASSERT_TRUE(program.waitForFinished(10'000));
    ASSERT_EQ(program.exitCode(), 0);
    EXPECT_FALSE(fs::exists(dir / "mark"));  // the program ended before the viewer came

    ASSERT_TRUE(WaitFor([&] { return fs::exists(dir / "mark"); }, 10'000));
    EXPECT_TRUE(WaitFor(
        [&] { return test::ReadFile(dir / "mark") == "file:///logs/Activity%20Log.txt"; }, 2000));
}

TEST(QtDesktopShellTest, KnowsWhileTheViewerItStartedRuns) {
    const test::TempDir dir;
    QtDesktopShell shell(QString::fromStdString(SlowOpener(dir, "1").string()));
    const QString manual = QStringLiteral("/share/Kelvaro/help/index.html");
    EXPECT_FALSE(shell.isStillOpen(manual));
    ASSERT_TRUE(shell.open(manual));
    EXPECT_TRUE(shell.isStillOpen(manual));
    EXPECT_FALSE(shell.isStillOpen(QStringLiteral("/elsewhere/index.html")));
    EXPECT_TRUE(WaitFor([&] { return !shell.isStillOpen(manual); }, 10'000));
    EXPECT_TRUE(fs::exists(dir / "mark"));
}

TEST(QtDesktopShellTest, EndedAndMissingProcessesDoNotRun) {
    EXPECT_TRUE(ProcessIsRunning(QCoreApplication::applicationPid()));
    EXPECT_FALSE(ProcessIsRunning(0));
    EXPECT_FALSE(ProcessIsRunning(-1));
    QProcess ended;
    ended.start(QStringLiteral("true"));
    ASSERT_TRUE(ended.waitForStarted());
    const qint64 id = ended.processId();
    ASSERT_TRUE(WaitFor([&] { return !ProcessIsRunning(id); }, 10'000));
    ended.waitForFinished();
}

}  // namespace
}  // namespace kelvaro
