/*
 * Stands in for the message boxes, file choosers and desktop shell that the code under test would
 * otherwise reach. A test queues its expectations first; each call then records its arguments,
 * takes the front expectation of its own queue and returns the scripted answer. A call with
 * nothing queued, or a question that differs, fails the test but still returns a refusal or a
 * cancelled result, so the code under test can carry on. The destructors uninstall the doubles,
 * and the prompts one also reports leftovers.
 */
#include "tests/controls/support/scripted_seams.h"

#include <gtest/gtest.h>

namespace kelvaro::test {

ScriptedPrompts::ScriptedPrompts() {
    InstallPrompts(this);
}

ScriptedPrompts::~ScriptedPrompts() {
    // Uninstalled before the queues are examined, so the global hook no longer points at this
    // object while it is being destroyed.
    InstallPrompts(nullptr);
    for (const auto& question : questions_) {
        ADD_FAILURE() << "expected question never asked: \"" << question.text.toStdString() << "\"";
    }
    if (!files_.empty()) ADD_FAILURE() << "expected open-file dialog never shown";
    if (!folders_.empty()) ADD_FAILURE() << "expected folder chooser never shown";
}

void ScriptedPrompts::ExpectQuestion(ExpectedQuestion question) {
    std::lock_guard lock(mutex_);
    questions_.push_back(std::move(question));
}

void ScriptedPrompts::ExpectFilesToOpen(QStringList files) {
    std::lock_guard lock(mutex_);
    files_.push_back(std::move(files));
}

void ScriptedPrompts::ExpectFolder(std::optional<QString> folder) {
    std::lock_guard lock(mutex_);
    folders_.push_back(std::move(folder));
}

std::vector<AskedQuestion> ScriptedPrompts::Asked() const {
    std::lock_guard lock(mutex_);
    return asked_;
}

std::vector<OpenFilesRequest> ScriptedPrompts::FileRequests() const {
    std::lock_guard lock(mutex_);
    return fileRequests_;
}

std::vector<FolderRequest> ScriptedPrompts::FolderRequests() const {
    std::lock_guard lock(mutex_);
    return folderRequests_;
}

Answer ScriptedPrompts::ask(const QString& text, const QString& caption, MessageIcon icon,
                            MessageButtons buttons) {
    std::lock_guard lock(mutex_);
    // Recorded before any check, so Asked() also lists questions that were unexpected or did not
    // match.
    asked_.push_back({text, caption, icon, buttons});
    // The answer used after a failure is the one that declines: No for a YesNo box, Ok for other
    // button sets.
    const Answer refusal = buttons == MessageButtons::YesNo ? Answer::No : Answer::Ok;
    if (questions_.empty()) {
        ADD_FAILURE() << "unexpected question: \"" << text.toStdString() << "\" captioned \""
                      << caption.toStdString() << "\"";
        return refusal;
    }
    const ExpectedQuestion expected = questions_.front();
    // Removed before the comparison, so a mismatch uses up its expectation. The next question is
    // compared with the next entry, and the destructor does not report this one again.
    questions_.pop_front();
    if (expected.text != text || expected.caption != caption || expected.icon != icon ||
        expected.buttons != buttons) {
        ADD_FAILURE() << "asked \"" << text.toStdString() << "\" captioned \""
                      << caption.toStdString() << "\", expected \"" << expected.text.toStdString()
                      << "\" captioned \"" << expected.caption.toStdString()
                      << "\" (or another icon or buttons)";
        return refusal;
    }
    return expected.answer;
}

QStringList ScriptedPrompts::chooseFilesToOpen(const OpenFilesRequest& request) {
    std::lock_guard lock(mutex_);
    fileRequests_.push_back(request);
    if (files_.empty()) {
        ADD_FAILURE() << "unexpected open-file dialog: " << request.title.toStdString();
        return {};
    }
    QStringList files = files_.front();
    files_.pop_front();
    return files;
}

std::optional<QString> ScriptedPrompts::chooseFolder(const FolderRequest& request) {
    std::lock_guard lock(mutex_);
    folderRequests_.push_back(request);
    if (folders_.empty()) {
        ADD_FAILURE() << "unexpected folder chooser: " << request.title.toStdString();
        return std::nullopt;
    }
    // Taken apart rather than copied whole: GCC's optimiser mistakes a copy of
    // an optional QString for a read of uninitialised memory.
    const bool chosen = folders_.front().has_value();
    const QString folder = folders_.front().value_or(QString());
    folders_.pop_front();
    if (!chosen) return std::nullopt;
    return folder;
}

RecordingShell::RecordingShell() {
    InstallDesktopShell(this);
}

RecordingShell::~RecordingShell() {
    InstallDesktopShell(nullptr);
}

bool RecordingShell::open(const QString& target) {
    opened_.push_back(target);
    // A failed open is still listed in opened_ but never counts as running. Opening one target
    // twice gives two entries in opened_ and one in running_.
    if (succeeds_ && !running_.contains(target)) running_.push_back(target);
    return succeeds_;
}

bool RecordingShell::isStillOpen(const QString& target) const {
    return running_.contains(target);
}

void RecordingShell::SetStillOpen(const QString& target, bool running) {
    // Clearing first leaves exactly one entry when running is true, however often this is called.
    running_.removeAll(target);
    if (running) running_.push_back(target);
}

}  // namespace kelvaro::test
