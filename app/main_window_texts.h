#pragma once

// The main window's messages, exactly as the program shows them.

#include <QString>

#include "resources/fixed_texts.h"

namespace kelvaro::main_window_text {

inline const QString OpenZipFilesTitle = QStringLiteral(" Open Zip files");
// The chooser's filters: ZIP archives first, then the documents and packages
// that are ZIP files.
inline const QString ZipFilter = QStringLiteral(
    "zip (*.zip);;ZIP-based documents (*.docx *.xlsx *.pptx *.odt *.ods *.odp *.epub *.jar *.apk "
    "*.xpi *.cbz)");
inline const QString TooManyFiles = QStringLiteral("Cannot select More than 850 Files");
inline const QString SelectFileToRemove = QStringLiteral("Please select any file to remove");
inline const QString ClearSelectedFile = QStringLiteral("Do you want to clear the selected file?");
inline const QString ClearAllFiles = QStringLiteral("Do you want to clear all files ?");
inline const QString NoFilesSelected = QStringLiteral("No files selected, Kindly select a file");
inline const QString ClearLogFile = QStringLiteral("Do you want to clear Log File?");
inline const QString ExitQuestion = QStringLiteral("Do you want to exit?");
inline const QString EscExitQuestion = QStringLiteral("Do you want to exit ? ");
inline const QString SettingNotKept =
    QStringLiteral("The option cannot be kept: the settings file cannot be written.");
// Followed by the file's path.
inline const QString NoViewer = QStringLiteral("No program could be started to show ");
// Followed by the paths, one a line.
inline const QString FilesNotFound = QStringLiteral("These files were not found:\n");

inline QString Title() {
    return QString::fromUtf8(AppTitle.data(), static_cast<qsizetype>(AppTitle.size()));
}
inline QString Caption() {
    return QString::fromUtf8(AppCaption.data(), static_cast<qsizetype>(AppCaption.size()));
}

}  // namespace kelvaro::main_window_text
