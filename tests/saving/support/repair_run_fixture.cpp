/*
 * Prepares and inspects the surroundings of one repair run. The source list, file count, skip flag
 * and ending state are shared by the whole process, so they are reset around each test. A test
 * first writes its archives, then calls StartRun to enter them in that state, and after the run
 * reads the results back with SavedFiles. Expected message boxes are scripted beforehand.
 */
#include "tests/saving/support/repair_run_fixture.h"

#include "analysis/run_state.h"
#include "controls/application_end.h"
#include "engine/scan/repair_state.h"
#include "resources/fixed_texts.h"
#include "tests/support/zip_writer.h"

namespace kelvaro::test {

void RepairRunFixture::SetUp() {
    ResetApplicationEnding();
    SetSkipPreview(false);
    SetRepairMode(RepairMode::Quick);
}

void RepairRunFixture::TearDown() {
    ResetApplicationEnding();
    SetSkipPreview(false);
    SourceFileList().Clear();
    SetTotalFileCount(0);
}

std::filesystem::path RepairRunFixture::Archive(
    const std::string& fileName, const std::vector<std::pair<std::string, std::string>>& entries) {
    ZipWriter writer;
    for (const auto& [name, text] : entries) writer.Add(name, text);
    return files_.Write(fileName, writer.Build());
}

std::filesystem::path RepairRunFixture::Junk(const std::string& fileName, std::size_t size) {
    return files_.Write(fileName, std::string(size, 'x'));
}

void RepairRunFixture::StartRun(const std::vector<std::filesystem::path>& archives,
                                bool skipPreview) {
    // Emptied first, so a second StartRun in one test replaces the earlier archives and the list
    // agrees with the count set below.
    SourceFileList().Clear();
    for (const auto& archive : archives) SourceFileList().Append(archive);
    SetTotalFileCount(static_cast<int>(archives.size()));
    SetSkipPreview(skipPreview);
}

std::filesystem::path RepairRunFixture::Destination(const std::string& name) {
    const auto folder = files_ / name;
    // An existing folder is no error here, so asking again for the same name gives the same folder
    // with its contents.
    std::filesystem::create_directories(folder);
    return folder;
}

// Drops the first folder level from each path: destination/QX_Recovered_Zip/docs/a.txt is returned
// as "docs/a.txt". Files lying directly in the destination are left out, and equal relative paths
// from two such folders count once.
std::set<std::string> RepairRunFixture::SavedFiles(const std::filesystem::path& destination) const {
    std::set<std::string> saved;
    for (const auto& folder : std::filesystem::directory_iterator(destination)) {
        if (!folder.is_directory()) continue;
        for (const auto& file : std::filesystem::recursive_directory_iterator(folder.path())) {
            if (file.is_regular_file()) {
                saved.insert(
                    std::filesystem::relative(file.path(), folder.path()).generic_string());
            }
        }
    }
    return saved;
}

void RepairRunFixture::ExpectQuestion(const QString& text, std::string_view caption,
                                      Answer answer) {
    prompts_.ExpectQuestion(
        {text, QString::fromUtf8(caption.data(), static_cast<qsizetype>(caption.size())),
         MessageIcon::Question, MessageButtons::YesNo, answer});
}

void RepairRunFixture::ExpectNotice(const QString& text, std::string_view caption) {
    prompts_.ExpectQuestion(
        {text, QString::fromUtf8(caption.data(), static_cast<qsizetype>(caption.size())),
         MessageIcon::Information, MessageButtons::Ok, Answer::Ok});
}

}  // namespace kelvaro::test
