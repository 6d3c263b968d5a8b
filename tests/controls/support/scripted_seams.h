#pragma once

// Test doubles of the desktop seams. ScriptedPrompts answers the questions a
// test expects, in order, and fails the test on any other; RecordingShell
// records what would have been opened. Both install themselves for their
// lifetime.

#include <QString>
#include <QStringList>
#include <deque>
#include <mutex>
#include <optional>
#include <vector>

#include "controls/desktop_shell.h"
#include "controls/prompts.h"

namespace kelvaro::test {

struct ExpectedQuestion {
    QString text;
    QString caption;
    MessageIcon icon;
    MessageButtons buttons;
    Answer answer;
};

struct AskedQuestion {
    QString text;
    QString caption;
    MessageIcon icon;
    MessageButtons buttons;
};

class ScriptedPrompts final : public Prompts {
  public:
    ScriptedPrompts();
    // Fails the test when expected questions or answers were never used.
    ~ScriptedPrompts() override;
    ScriptedPrompts(const ScriptedPrompts&) = delete;
    ScriptedPrompts& operator=(const ScriptedPrompts&) = delete;

    void ExpectQuestion(ExpectedQuestion question);
    // The next open-file dialog returns these files (empty = cancelled).
    void ExpectFilesToOpen(QStringList files);
    // The next folder chooser returns this folder (nullopt = cancelled).
    void ExpectFolder(std::optional<QString> folder);

    std::vector<AskedQuestion> Asked() const;
    std::vector<OpenFilesRequest> FileRequests() const;
    std::vector<FolderRequest> FolderRequests() const;

    Answer ask(const QString& text, const QString& caption, MessageIcon icon,
               MessageButtons buttons) override;
    QStringList chooseFilesToOpen(const OpenFilesRequest& request) override;
    std::optional<QString> chooseFolder(const FolderRequest& request) override;

  private:
    mutable std::mutex mutex_;  // an unmarshalled call from a worker must not corrupt the script
    std::deque<ExpectedQuestion> questions_;
    std::deque<QStringList> files_;
    std::deque<std::optional<QString>> folders_;
    std::vector<AskedQuestion> asked_;
    std::vector<OpenFilesRequest> fileRequests_;
    std::vector<FolderRequest> folderRequests_;
};

class RecordingShell final : public DesktopShell {
  public:
    RecordingShell();
    ~RecordingShell() override;
    RecordingShell(const RecordingShell&) = delete;
    RecordingShell& operator=(const RecordingShell&) = delete;

    bool open(const QString& target) override;
    bool isStillOpen(const QString& target) const override;

    QStringList Opened() const { return opened_; }
    // What open() answers from now on (default true).
    void SetOpenSucceeds(bool succeeds) { succeeds_ = succeeds; }
    // Pretends the viewer of this target is (or is no longer) running.
    void SetStillOpen(const QString& target, bool running);

  private:
    QStringList opened_;
    QStringList running_;
    bool succeeds_ = true;
};

}  // namespace kelvaro::test
