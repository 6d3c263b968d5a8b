// Real copies of the program under the offscreen platform, each environment a
// private one: a runtime folder for the copies' sockets, a home, and an
// installation whose log tells whether a main window was made.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QLocalSocket>
#include <QProcess>
#include <QThread>
#include <filesystem>
#include <memory>

#include "tests/support/temp_dir.h"

namespace kelvaro::test {
namespace {

// The copies of one test share a single environment, so they find each other's sockets and write
// to the same log. The fixture owns them and ends any still running.
class TarnwickProcessTest : public ::testing::Test {
  protected:
    TarnwickProcessTest() {
        for (const char* folder : {"run", "home", "config", "install"}) {
            std::filesystem::create_directories(dir / folder);
        }
        // The XDG rules want a runtime folder that its owner alone can access.
        std::filesystem::permissions(dir / "run", std::filesystem::perms::owner_all);
        dir.Write("config/MORVE.conf", "[General]\nFilePath=" + (dir / "install").string() + "\n");
    }

    ~TarnwickProcessTest() override {
        for (auto& copy : copies) {
            // Killed, not asked to close: a copy may be standing in a message box that nobody will
            // answer.
            copy->kill();
            copy->waitForFinished(5000);
        }
    }

    QProcess& Start(const QStringList& arguments = {}) {
        auto copy = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("XDG_RUNTIME_DIR", QString::fromStdString((dir / "run").string()));
        environment.insert("HOME", QString::fromStdString((dir / "home").string()));
        environment.insert("XDG_CONFIG_HOME", QString::fromStdString((dir / "config").string()));
        // This folder is never created, so system-wide settings cannot reach the copies.
        environment.insert("XDG_CONFIG_DIRS", QString::fromStdString((dir / "none").string()));
        copy->setProcessEnvironment(environment);
        copy->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        copy->start(QStringLiteral(TARNWICK_PATH), arguments);
        // EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a value.
        EXPECT_TRUE(copy->waitForStarted(5000));
        copies.push_back(std::move(copy));
        // The reference stays good when copies grows, since the vector moves the pointers and not
        // the processes.
        return *copies.back();
    }

    // What the copy answers a starting copy: the titles of its visible windows.
    QByteArray TitlesShownBy(const QProcess& copy) const {
        // Each copy listens under its process id: process 4711 at run/Kelvaro/4711.
        const QString socket = QString::fromStdString((dir / "run" / "Kelvaro").string()) + "/" +
                               QString::number(copy.processId());
        QLocalSocket caller;
        caller.connectToServer(socket);
        // This text equals no expected title list, so WaitUntilShowing keeps asking while a copy
        // is not yet listening.
        if (!caller.waitForConnected(1000)) return "(no answer)";
        caller.write("\n");  // no archives to hand over
        caller.waitForBytesWritten(1000);
        // The answer may come in pieces. The loop lets them gather in the socket's buffer until
        // the copy hangs up or is silent for a second.
        while (caller.state() == QLocalSocket::ConnectedState && caller.waitForReadyRead(1000)) {
        }
        return caller.readAll();
    }

    // Asks until the copy shows `titles`; false after 20 seconds.
    bool WaitUntilShowing(const QProcess& copy, const QByteArray& titles) const {
        QDeadlineTimer deadline(20'000);
        while (!deadline.hasExpired()) {
            // An exact match: one title per line, each with its newline, and no further window.
            if (TitlesShownBy(copy) == titles) return true;
            QThread::msleep(100);
        }
        return false;
    }

    int StartHeaders() const {
        const auto log = dir / "install" / "Activity Log.txt";
        // No log means that no main window was made, which counts as zero.
        if (!std::filesystem::exists(log)) return 0;
        const std::string text = ReadFile(log);
        int count = 0;
        for (auto at = text.find("Start Log File"); at != std::string::npos;
             at = text.find("Start Log File", at + 1)) {
            ++count;
        }
        return count;
    }

    TempDir dir;
    std::vector<std::unique_ptr<QProcess>> copies;
};

TEST_F(TarnwickProcessTest, ASecondCopyRefusesWhileTheFirstShowsItsWindowAndAThirdEndsQuietly) {
    QProcess& first = Start();
    // The second copy must not start earlier: with no title showing yet, it could open a main
    // window of its own.
    ASSERT_TRUE(WaitUntilShowing(first, " Kelvaro\n"));

    // The second copy shows only its message, captioned AppCaption.
    QProcess& second = Start();
    ASSERT_TRUE(WaitUntilShowing(second, "  Kelvaro\n"));
    EXPECT_EQ(TitlesShownBy(first), " Kelvaro\n");

    QProcess& third = Start();
    // The first copy's title and the second's caption are both up, the case in which a new copy
    // ends quietly.
    ASSERT_TRUE(third.waitForFinished(10'000));
    EXPECT_EQ(third.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(third.exitCode(), 0);
    EXPECT_EQ(second.state(), QProcess::Running);  // still waiting for its OK
    // Three copies started, but only the first wrote a header.
    EXPECT_EQ(StartHeaders(), 1);
}

TEST_F(TarnwickProcessTest, ASecondCopyWithArchivesHandsThemToTheFirstAndEndsWithoutAMessage) {
    QProcess& first = Start();
    ASSERT_TRUE(WaitUntilShowing(first, " Kelvaro\n"));

    // A missing file is chosen because the first copy then puts up a message, which can be seen
    // from outside as a second title.
    const QString missing = QString::fromStdString((dir / "missing.zip").string());
    QProcess& second = Start({missing});
    ASSERT_TRUE(second.waitForFinished(10'000)) << "ended without a message to answer";
    EXPECT_EQ(second.exitCode(), 0);
    // The first copy took it: it names the file it cannot find.
    EXPECT_TRUE(WaitUntilShowing(first, " Kelvaro\n  Kelvaro\n"));
    EXPECT_EQ(StartHeaders(), 1);
}

TEST_F(TarnwickProcessTest, RegistrationSwitchesEndAtOnceWithoutAWindow) {
    for (const QString& option : {QStringLiteral("/Regserver"), QStringLiteral("-unregserver")}) {
        QProcess& copy = Start({option});
        ASSERT_TRUE(copy.waitForFinished(10'000)) << option.toStdString();
        EXPECT_EQ(copy.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(copy.exitCode(), 0);
    }
    // Neither copy got as far as a main window, so there is no header.
    EXPECT_EQ(StartHeaders(), 0);
}

}  // namespace
}  // namespace kelvaro::test
