#pragma once

#include "controls/prompts.h"

namespace kelvaro {

// Message boxes through QMessageBox (application-modal), files and folders
// through QFileDialog.
class QtPrompts final : public Prompts {
  public:
    Answer ask(const QString& text, const QString& caption, MessageIcon icon,
               MessageButtons buttons) override;
    QStringList chooseFilesToOpen(const OpenFilesRequest& request) override;
    std::optional<QString> chooseFolder(const FolderRequest& request) override;
};

}  // namespace kelvaro
