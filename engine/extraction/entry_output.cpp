// Where an entry's file goes and what the run tells of it when it cannot be
// written as asked: its folder, the name it takes when its entry ends, and
// the errors of the system named as the system gives them.
#include <cerrno>
#include <cstring>

#include "engine/extraction/output_clash_check.h"
#include "engine/extraction/zip_archive.h"
#include "engine/records/entry_path.h"
#include "engine/records/zip_format.h"
#include "platform/folder.h"
#include "platform/numbered_name.h"

namespace kelvaro {
namespace {

using Kind = ExtractionOutcome::Kind;

std::string WhyNotCreated(const platform::FileError& error) {
    switch (error.ErrorNumber()) {
        case ELOOP:
        case ENOTDIR:
        case EEXIST:
        case EISDIR: return "a link, file or folder stands in the way";
        default: return std::strerror(error.ErrorNumber());
    }
}

bool IsDestinationFull(int errorNumber) {
    return errorNumber == ENOSPC || errorNumber == EDQUOT;
}

}  // namespace

void CZipArchive::RecordFileError(const platform::FileError& error, const OutputSink& output) {
    const int number = error.ErrorNumber();
    outcome_.detail = std::strerror(number);
    if (error.Path() == output.Path()) {
        outcome_.kind = Kind::WriteFailed;
        outcome_.destinationFull = IsDestinationFull(number);
        // The decoded bytes whose CRC-32 was taken are not all in the file.
        outcome_.computedCrc32 = 0;
    } else {
        outcome_.kind = Kind::ReadError;
        outcome_.unreadable = {UnreadableStretch()};
    }
    // What the file really holds, not what was handed to it.
    try {
        outcome_.bytesWritten = output.Length();
    } catch (const platform::FileError&) {
        // The count handed over stays: the file cannot be asked.
    }
}

ByteRange CZipArchive::UnreadableStretch() {
    // The read that failed asked for the next block of the entry's data; the
    // storage stands at the first of its bytes that could not be had.
    const std::uint64_t asked =
        info_.extent.dataStart + info_.extent.compressed - info_.compressedLeft;
    const std::uint64_t end =
        asked + std::min<std::uint64_t>(CZipInternalInfo::kInputBufferSize, info_.compressedLeft);
    const std::uint64_t failed = storage_.Seek(0, CBigFile::Origin::Current);
    return {failed, std::max(end, failed + 1)};
}

void CZipArchive::NameOutput() noexcept {
    if (!pending_) return;
    PendingOutput pending = std::move(*pending_);
    pending_.reset();
    std::string& path = pending.path;
    const std::string own = path.substr(pending.nameAt);
    std::string name = own;
    try {
        for (std::uint64_t number = 2;; ++number) {
            if (pending.folder->Rename(pending.partialName, name, false)) break;
            // An earlier file of the same name in the archive is replaced, as
            // its later copy is the one meant; a file of another name in the
            // archive keeps its name, and so does one that was there before
            // unless the caller asked for it to be replaced.
            const auto earlier = outputNames_->WrittenAt(path);
            const bool replace = earlier ? SameNameInArchive(*earlier, pending.index)
                                         : existingFiles_ == ExistingFiles::Replace && name == own;
            if (replace) {
                pending.folder->Rename(pending.partialName, name, true);
                break;
            }
            name = platform::NumberedName(own, number);
            path.replace(pending.nameAt, std::string::npos, name);
        }
    } catch (const platform::FileError& error) {
        // The file stays whole under its partial name, and the outcome says so.
        path.replace(pending.nameAt, std::string::npos, pending.partialName);
        outcome_.outputPath = std::move(path);
        outcome_.notes.push_back(std::string("kept under its partial name: ") +
                                 std::strerror(error.ErrorNumber()));
        return;
    }
    outputNames_->Record(path, pending.index);
    outcome_.outputPath = std::move(path);
}

std::optional<std::string> CZipArchive::NumberedOnOutput(std::size_t index,
                                                         const std::string& entryName,
                                                         OutputNames& planned) {
    // Worked on as text: a listing asks this for every entry it reads.
    EntryOutputText target = RelativeOutputText(entryName);
    std::string& path = target.relative;
    if (!WrittenAsFile(path, target.leavesFolder)) return std::nullopt;
    const std::size_t nameAt = path.rfind('/') + 1;  // 0 without a folder
    // The same steps as the save's, with the paths planned so far standing
    // for the files in the folder.
    std::optional<std::string> name;  // its own, once another is needed
    for (std::uint64_t number = 2;; ++number) {
        const auto earlier = planned.RecordUnlessWritten(path, index);
        if (!earlier) break;
        if (SameNameInArchive(*earlier, index)) {
            planned.Record(path, index);
            break;
        }
        if (!name) name = path.substr(nameAt);
        path.replace(nameAt, std::string::npos, platform::NumberedName(*name, number));
    }
    if (!name) return std::nullopt;
    const std::size_t folderEnd = entryName.find_last_of('\\');
    return (folderEnd == std::string::npos ? std::string() : entryName.substr(0, folderEnd + 1)) +
           path.substr(nameAt);
}

bool CZipArchive::SameNameInArchive(std::size_t indexA, std::size_t indexB) {
    if (!centralDir_.IsValidIndex(indexA) || !centralDir_.IsValidIndex(indexB)) return false;
    const CFileHeader& a = centralDir_[indexA];
    const CFileHeader& b = centralDir_[indexB];
    if (a.fileName != b.fileName || a.fileNameLength != b.fileNameLength) return false;
    // Names that decode alike may differ as bytes (each invalid UTF-8 byte
    // decodes to U+FFFD): the archive's own bytes decide.
    std::string nameA(a.fileNameLength, '\0');
    std::string nameB(b.fileNameLength, '\0');
    try {
        const CBigFile& file = storage_.File();
        if (file.ReadAt(a.localHeaderOffset + zip::kLocalHeaderSize, nameA.data(),
                        nameA.size()) != nameA.size() ||
            file.ReadAt(b.localHeaderOffset + zip::kLocalHeaderSize, nameB.data(),
                        nameB.size()) != nameB.size()) {
            return false;
        }
    } catch (const platform::FileError&) {
        return false;  // unknown: nothing is replaced on a guess
    }
    return nameA == nameB;
}

bool CZipArchive::Skip(std::string why) {
    outcome_.kind = Kind::SkippedByRule;
    outcome_.detail = std::move(why);
    return true;
}

bool CZipArchive::NotCreated(const platform::FileError& error) {
    NotCreated(WhyNotCreated(error));
    outcome_.destinationFull = IsDestinationFull(error.ErrorNumber());
    return false;
}

bool CZipArchive::NotCreated(std::string why) {
    outcome_.kind = Kind::NotCreated;
    outcome_.detail = std::move(why);
    outcome_.outputPath.clear();
    return false;
}

OutputFolders::Found CZipArchive::OutputFolder(const std::filesystem::path& destinationFolder,
                                              const std::string& relative) {
    // A folder without its own entry, or whose entry lost what marked it as
    // one (a trailing "/", its attributes with the central directory), was
    // made an empty file by an entry without data: it gives way to the
    // folder, and nothing is lost.
    return outputFolders_.Get(destinationFolder, relative, outputNames_.get(),
                              [this](const std::filesystem::path& path) {
                                  return WrittenForEntryWithoutData(path);
                              });
}

bool CZipArchive::WrittenForEntryWithoutData(const std::filesystem::path& path) const {
    const auto index = outputNames_->WrittenAt(path.native());
    if (!index || !centralDir_.IsValidIndex(*index)) return false;
    return centralDir_[*index].HasNoData();
}

}  // namespace kelvaro
