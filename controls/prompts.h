#pragma once

// The seam through which every window asks the user something: message boxes,
// the open-file dialog and the folder chooser. The program installs nothing
// and gets QtPrompts; a test installs a scripted double for its lifetime.
// Only the user-interface thread calls it.

#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

namespace kelvaro {

enum class MessageIcon { Information, Question, Warning };
enum class MessageButtons { Ok, YesNo };
enum class Answer { Ok, Yes, No };

struct OpenFilesRequest {
    QWidget* owner = nullptr;
    QString title;
    QString filter;  // Qt filter text, for example "zip (*.zip)"
    bool multipleFiles = true;
};

struct FolderRequest {
    QWidget* owner = nullptr;
    QString title;
    QString startFolder;  // where the chooser opens
};

class Prompts {
  public:
    virtual ~Prompts() = default;

    // Shows an application-modal message box captioned exactly `caption` and
    // returns the button chosen; a box closed otherwise answers No (or Ok).
    virtual Answer ask(const QString& text, const QString& caption, MessageIcon icon,
                       MessageButtons buttons) = 0;
    // The files chosen, in the order the dialog reports them; empty when the
    // user cancels.
    virtual QStringList chooseFilesToOpen(const OpenFilesRequest& request) = 0;
    // The folder chosen, or nullopt when the user cancels. A chosen place
    // without a file-system path comes back as an empty string.
    virtual std::optional<QString> chooseFolder(const FolderRequest& request) = 0;
};

// The prompts in use: the installed ones, else the Qt implementation.
Prompts& CurrentPrompts();
// Installs `prompts` (not owned) until it is uninstalled; nullptr restores Qt's.
void InstallPrompts(Prompts* prompts);

}  // namespace kelvaro
