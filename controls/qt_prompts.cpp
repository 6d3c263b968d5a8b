/*
 * Implements the prompts with blocking Qt dialogs: each method runs its dialog to the end and
 * translates Qt's result into the interface's own types, so callers need not know Qt's button
 * codes. No state is kept between calls.
 */
#include "controls/qt_prompts.h"

#include <QFileDialog>
#include <QMessageBox>

#include "controls/application_icon.h"

namespace kelvaro {
namespace {

QMessageBox::Icon ToQtIcon(MessageIcon icon) {
    switch (icon) {
        case MessageIcon::Information:
            return QMessageBox::Information;
        case MessageIcon::Question:
            return QMessageBox::Question;
        case MessageIcon::Warning:
            return QMessageBox::Warning;
    }
    // Reached only by a value outside the enumeration. The switch has no default, so a compiler
    // can warn when a new icon is left out.
    return QMessageBox::NoIcon;
}

}  // namespace

Answer QtPrompts::ask(const QString& text, const QString& caption, MessageIcon icon,
                      MessageButtons buttons) {
    // No parent: the box is a top-level window of its own, titled `caption`,
    // which is what a second copy of the program looks for.
    QMessageBox box(
        ToQtIcon(icon), caption, text,
        buttons == MessageButtons::YesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok);
    box.setWindowModality(Qt::ApplicationModal);
    box.setWindowIcon(ApplicationIcon());
    const int result = box.exec();
    // An Ok box has a single outcome, so closing it with Escape counts as Ok too.
    if (buttons == MessageButtons::Ok) return Answer::Ok;
    // Whatever is not Yes becomes No, so dismissing the box never confirms anything.
    return result == QMessageBox::Yes ? Answer::Yes : Answer::No;
}

QStringList QtPrompts::chooseFilesToOpen(const OpenFilesRequest& request) {
    if (request.multipleFiles) {
        return QFileDialog::getOpenFileNames(request.owner, request.title, QString(),
                                             request.filter);
    }
    const QString file =
        QFileDialog::getOpenFileName(request.owner, request.title, QString(), request.filter);
    // Wrapping the empty path of a cancelled dialog would give a list of one empty string, which a
    // caller testing isEmpty would take for a choice.
    return file.isEmpty() ? QStringList{} : QStringList{file};
}

std::optional<QString> QtPrompts::chooseFolder(const FolderRequest& request) {
    const QString folder =
        QFileDialog::getExistingDirectory(request.owner, request.title, request.startFolder);
    if (folder.isEmpty()) return std::nullopt;
    return folder;
}

}  // namespace kelvaro
