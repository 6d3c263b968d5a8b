/*
 * Turns the save worker's reports into changes of the file saving dialog's bars and texts.
 * Whatever touches the dialog goes through CallOnInterfaceThread, while the tally is updated
 * directly on the calling thread, without a lock. SavingDone has to come last, since the tally
 * must not change once the dialog reads it.
 */
#include "saving/save_dialog_host.h"

#include "analysis/interface_call.h"
#include "saving/file_save_dialog.h"

namespace kelvaro {
namespace {

constexpr int kArchiveText = 1018;
constexpr int kNumberText = 1019;
constexpr int kCountText = 1012;
constexpr int kFolderText = 1020;

QString PathText(const std::filesystem::path& path) {
    return QString::fromStdString(path.native());
}

}  // namespace

void SaveDialogHost::SetCurrentProgress(int percent) {
    CallOnInterfaceThread(dialog_, [&] { dialog_.ShowCurrentProgress(percent); });
}

void SaveDialogHost::SetOverallProgress(int percent) {
    CallOnInterfaceThread(dialog_, [&] { dialog_.ShowOverallProgress(percent); });
}

void SaveDialogHost::ShowArchive(const std::filesystem::path& archive) {
    ShowText(kArchiveText, PathText(archive));
}

void SaveDialogHost::ShowArchiveNumber(int number) {
    ShowText(kNumberText, QString::number(number));
}

void SaveDialogHost::ShowArchiveCount(int count) {
    ShowText(kCountText, QString::number(count));
}

void SaveDialogHost::ShowDestinationFolder(const std::filesystem::path& folder) {
    // For a repaired archive this is the path of the ZIP file itself, not a folder.
    tally_.CountFolder(folder);
    ShowText(kFolderText, PathText(folder));
}

void SaveDialogHost::EntrySaved(std::size_t /*index*/, const CFileHeader& /*entry*/,
                                const ExtractionOutcome& outcome) {
    tally_.CountEntry(outcome);
}

void SaveDialogHost::ArchiveNotSaved(const std::string& /*why*/) {
    tally_.CountArchiveNotSaved();
}

void SaveDialogHost::SavingDone() {
    CallOnInterfaceThread(dialog_, [&] { dialog_.OnSavingDone(); });
}

void SaveDialogHost::ShowText(int id, const QString& text) {
    // Capturing by reference relies on the lambda having run before this returns; queued for
    // later, it would find id and text gone.
    CallOnInterfaceThread(dialog_, [&] { dialog_.ShowText(id, text); });
}

}  // namespace kelvaro
