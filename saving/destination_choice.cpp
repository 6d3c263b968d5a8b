#include "saving/destination_choice.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <string>

#include "analysis/interface_call.h"
#include "controls/prompts.h"
#include "resources/fixed_texts.h"

namespace kelvaro {
namespace {

// Creates `file` only if nothing is there yet; true when created and removed.
bool CreateAndRemoveNew(const std::filesystem::path& file, int& error) {
    const int descriptor = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (descriptor < 0) {
        error = errno;
        return false;
    }
    ::close(descriptor);
    ::unlink(file.c_str());
    return true;
}

bool CreateAndRemoveUnusedName(const std::filesystem::path& folder) {
    std::string pattern = (folder / "1.txt.XXXXXX").native();
    const int descriptor = ::mkstemp(pattern.data());
    if (descriptor < 0) return false;
    ::close(descriptor);
    ::unlink(pattern.c_str());
    return true;
}

}  // namespace

bool CanCreateFilesIn(const std::filesystem::path& folder) {
    int error = 0;
    if (CreateAndRemoveNew(folder / "1.txt", error)) return true;
    return error == EEXIST && CreateAndRemoveUnusedName(folder);
}

std::optional<std::filesystem::path> ChooseDestination(QWidget* owner) {
    // The working folder of a program started from the desktop's menu means
    // nothing to its user: the chooser opens at home, then where the last
    // save went while that still exists.
    static QString lastChosen;
    const bool lastExists = !lastChosen.isEmpty() && QFileInfo::exists(lastChosen);
    const std::optional<QString> chosen = CurrentPrompts().chooseFolder(
        {owner, "Select the Destination Path", lastExists ? lastChosen : QDir::homePath()});
    if (!chosen) return std::nullopt;
    const std::filesystem::path folder = chosen->toStdString();
    // A place without a file-system path is not probed: its probe would land in "/".
    if (!folder.empty() && !CanCreateFilesIn(folder)) return std::nullopt;
    std::error_code error;
    if (folder.empty() || !std::filesystem::exists(folder, error)) {
        CurrentPrompts().ask("Saving path doesn't exist, select another path for saving ",
                             ToQString(AppCaption), MessageIcon::Information, MessageButtons::Ok);
        return std::nullopt;
    }
    lastChosen = *chosen;
    return folder;
}

}  // namespace kelvaro
