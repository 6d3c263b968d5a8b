// Writing one entry of the open archive as a plain file: whatever part of its
// data decodes is kept, and the CRC-32 of what was written says whether the
// file can be trusted.
#include <isa-l/crc.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>
#include <string_view>

#include "engine/decoders/isal_inflate_decoder.h"
#include "engine/extraction/zip_archive.h"
#include "engine/records/entry_path.h"
#include "engine/records/zip_format.h"
#include "engine/salvage/deflate_salvage.h"
#include "engine/storage/compressed_source.h"
#include "platform/folder.h"

namespace kelvaro {
namespace {

using Kind = ExtractionOutcome::Kind;

// The name a file is written under until its entry ends. A long name is cut
// so that the mark, and a number when that name is taken, fit in the 255
// bytes a name may have.
std::string PartialName(const std::string& name) {
    constexpr std::size_t kNameMax = 255;
    constexpr std::size_t kNumberRoom = 8;
    const std::string_view suffix = CZipArchive::kPartialSuffix;
    std::string partial = name.substr(0, kNameMax - suffix.size() - kNumberRoom);
    partial += suffix;
    return partial;
}

// Salvage may search an entry of gigabytes for blocks before it writes a
// byte: its every read and write is a check point, as every block of a plain
// decoding is. stopIfAsked raises when the run is to pause no longer but end.
class StoppableSource final : public CompressedSource {
  public:
    StoppableSource(CompressedSource& source, const std::function<void()>& stopIfAsked)
        : source_(source), stopIfAsked_(stopIfAsked) {}
    std::uint64_t Size() const override { return source_.Size(); }
    std::size_t ReadAt(std::uint64_t offset, std::uint8_t* buffer, std::size_t n) override {
        stopIfAsked_();
        return source_.ReadAt(offset, buffer, n);
    }

  private:
    CompressedSource& source_;
    const std::function<void()>& stopIfAsked_;
};

// Writes salvaged bytes to the output and keeps their CRC-32.
struct FileSink final : SalvageSink {
    FileSink(OutputSink& output, const std::function<void()>& stopOrWait)
        : file(output), stopIfAsked(stopOrWait) {}
    void Write(std::span<const std::uint8_t> bytes) override {
        stopIfAsked();
        file.Write(bytes.data(), bytes.size());
        crc32 = static_cast<std::uint32_t>(crc32_z(crc32, bytes.data(), bytes.size()));
        written += bytes.size();
    }
    OutputSink& file;
    const std::function<void()>& stopIfAsked;
    std::uint32_t crc32 = 0;
    std::uint64_t written = 0;
};

std::string SizeNote(const CFileHeader& entry, std::uint64_t written) {
    return "its size field says " + std::to_string(entry.uncompressedSize) +
           " bytes, its stream ends after " + std::to_string(written);
}

// A file decoded as far as its data goes. A compressed stream's end says where
// the file ends and the CRC-32 whether it is whole; the size field, and a
// decoder that disagrees with a file matching both, only add a note. Stored
// data has no end of its own: its size decides.
Kind KindOfFinishedData(const CFileHeader& entry, bool streamEnded, std::optional<Kind> failure,
                        std::uint64_t damageOffset, ExtractionOutcome& outcome) {
    if (entry.sizesUnknown) return failure.value_or(Kind::Unchecked);
    const bool crcMatches = outcome.computedCrc32 == entry.crc32;
    const bool sizeMatches = outcome.bytesWritten == entry.uncompressedSize;
    if (entry.method == zip::kMethodStored) {
        if (!sizeMatches) return Kind::CutShort;
        return crcMatches ? Kind::Verified : Kind::CrcMismatch;
    }
    if (streamEnded) {
        if (!sizeMatches) outcome.notes.push_back(SizeNote(entry, outcome.bytesWritten));
        return crcMatches ? Kind::Verified : Kind::CrcMismatch;
    }
    if (crcMatches && sizeMatches) {
        outcome.notes.push_back(failure ? "damaged data at compressed byte " +
                                              std::to_string(damageOffset) +
                                              ", after the last byte of the file"
                                        : "its compressed stream does not end with its data");
        return Kind::Verified;
    }
    return failure.value_or(Kind::CutShort);
}

}  // namespace

bool CZipArchive::ExtractEntry(std::size_t index, const std::filesystem::path& destinationFolder,
                               std::size_t bufferSize) {
    outcome_ = ExtractionOutcome{};
    if (bufferSize == 0) {
        outcome_.detail = "no buffer";
        return false;
    }
    CFileHeader& entry = extracted_;
    if (!GetEntryInfo(index, entry)) entry = CFileHeader{};
    // Kept from entry to entry, as the entry's header is.
    FillRelativeOutputText(entry.fileName, extractedPath_);
    std::string& relative = extractedPath_.relative;
    const bool leavesFolder = extractedPath_.leavesFolder;
    const bool namesFile = !relative.empty() && relative.back() != '/';
    // DOS and some Windows tools mark a folder by its attributes alone, with
    // no "/" after its name; one holding data is still written as a file.
    if (entry.HasDirectoryAttributes() && entry.HasNoData() && namesFile) relative += '/';


    // Entries passed over on purpose count as handled.
    if (entry.fileName.empty()) return Skip("the entry has no name");
    if (leavesFolder) return Skip("the name leads outside the folder");
    if (entry.flag & zip::kFlagEncrypted) {
        outcome_.kind = Kind::Encrypted;
        return true;
    }
    if (!IsKnownMethod(entry.method)) {
        outcome_.kind = Kind::UnsupportedMethod;
        return true;
    }

    if (relative.empty() || relative.back() == '/') {
        if (entry.uncompressedSize != 0) return NotCreated("a folder's name holds data");
        outcome_.kind = Kind::Verified;
        if (!writesFiles_) return true;
        try {
            OutputFolder(destinationFolder, relative);
            outcome_.outputPath = destinationFolder / relative;
            return true;
        } catch (const platform::FileError& error) {
            return NotCreated(error);
        }
    }

    outcome_.detail = "its local header cannot be read";
    if (!OpenEntry(index)) return false;
    outcome_.detail.clear();
    std::optional<OutputSink> created;
    try {
        created = CreateOutput(index, destinationFolder, relative);
    } catch (const platform::FileError& error) {
        AbandonEntry();
        return NotCreated(error);
    }
    if (!created) {
        AbandonEntry();
        return NotCreated("a file of that name is there already");
    }
    OutputSink& output = *created;
    // Whatever ends the entry, even an error raised, the file gets its name.
    const struct NameOnExit {
        CZipArchive& archive;
        ~NameOnExit() { archive.NameOutput(); }
    } nameOnExit{*this};
    try {
        WriteEntry(entry, output, bufferSize);
        if (outcome_.IsVerified() && LineEndsRestored(index)) {
            outcome_.detail = "line ends restored";
        }
        if (entry.IsSymbolicLink()) {
            NameOutput();
            WriteLink(destinationFolder, std::filesystem::path(relative).parent_path());
        }
        return true;
    } catch (const platform::FileError& error) {
        RecordFileError(error, output);
        AbandonEntry();
        return true;
    } catch (const EntryEndsEarly&) {
        AbandonEntry();
        return true;
    }
}

void CZipArchive::WriteLink(const std::filesystem::path& destinationFolder,
                            const std::filesystem::path& linkFolder) {
    constexpr const char* kAsFile = "link written as a file";
    // Only a whole target is one: a damaged one could lead anywhere.
    if (!links_ || outcome_.kind != Kind::Verified || !outcome_.outputPath.has_filename()) {
        if (outcome_.detail.empty()) outcome_.detail = kAsFile;
        return;
    }
    const platform::Folder& folder = OutputFolder(destinationFolder, linkFolder.native()).folder;
    const std::string name = outcome_.outputPath.filename().string();
    const auto target = folder.ReadSmallFile(name, kLongestLinkTarget);
    if (!target || !LinkTargetStaysInside(linkFolder, *target)) {
        outcome_.detail = std::string(kAsFile) + ": its target leads outside the folder";
        return;
    }
    try {
        folder.ReplaceWithLink(name, *target);
        outcome_.detail = "link to " + *target;
    } catch (const platform::FileError& error) {
        outcome_.detail = std::string(kAsFile) + ": " + std::strerror(error.ErrorNumber());
    }
}

std::optional<OutputSink> CZipArchive::CreateOutput(std::size_t index,
                                                    const std::filesystem::path& destinationFolder,
                                                    const std::string& relativePath) {
    if (!writesFiles_) return OutputSink();
    const std::size_t slash = relativePath.rfind('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const OutputFolders::Found found =
        OutputFolder(destinationFolder, relativePath.substr(0, nameStart == 0 ? 0 : slash));
    std::string name = relativePath.substr(nameStart);
    std::string path = JoinedPath(destinationFolder.native(), relativePath);
    if (existingFiles_ == ExistingFiles::Refuse && !NothingStandsAt(found, name, path) &&
        found.folder.Holds(name) && !outputNames_->WrittenAt(path)) {
        return std::nullopt;
    }
    // The data is written under a name of its own and the file gets its
    // name only when the entry ends, so that a run killed midway leaves
    // no half-written file under a name that looks whole.
    std::string partialName = PartialName(name);
    OutputSink output(found.folder.CreateNewFile(partialName));
    const std::size_t nameAt = path.size() - name.size();
    pending_ = PendingOutput{&found.folder, std::move(partialName), std::move(path), nameAt, index};
    return output;
}

bool CZipArchive::NothingStandsAt(const OutputFolders::Found& found, const std::string& name,
                                  const std::string& path) const {
    // Beside the files of entries, which the record knows of, the writing
    // leaves only its folders, files under their partial names and, for a
    // moment, a link's first name (a dot before the name).
    return found.madeByWriting && name.find(kPartialSuffix) == std::string::npos &&
           !name.starts_with('.') && !outputNames_->FolderMade(path);
}

bool CZipArchive::WriteEntry(const CFileHeader& entry, OutputSink& output, std::size_t bufferSize) {
    output.TryLockExclusive();

    // Kept from entry to entry: a new block for every small file would cost
    // more than writing it.
    CAutoBuffer& buffer = outputBuffer_;
    buffer.Allocate(bufferSize);
    if (decoder_->Crc32()) {
        // The fast decoder stands in only for data that decodes cleanly to the
        // entry's size and CRC-32; anything else is decoded again from its
        // start by the decoder every damaged entry has always gone through.
        WriteEntryData(output, buffer, bufferSize);
        if (info_.streamEnded && outcome_.bytesWritten == entry.uncompressedSize &&
            outcome_.computedCrc32 == entry.crc32) {
            outcome_.kind = Kind::Verified;
            CloseEntry(output);
            return true;
        }
        RestartEntryData(output);
    }
    WriteEntryData(output, buffer, bufferSize);
    const std::optional<Kind> failure = DecompressFailed ? std::optional(failure_) : std::nullopt;
    DecompressFailed = false;
    outcome_.kind =
        KindOfFinishedData(entry, info_.streamEnded, failure, info_.compressedConsumed, outcome_);
    if (auto note = decoder_->InnerCheckNote()) outcome_.notes.push_back(std::move(*note));
    if (failure && outcome_.kind == *failure) {
        // Damaged data ends the file; it keeps the time of its creation.
        outcome_.damageOffset = info_.compressedConsumed;
        SalvageIfDamaged(entry, output);
        AbandonEntry();
        return true;
    }
    SalvageIfDamaged(entry, output);
    CloseEntry(output);
    return true;
}

void CZipArchive::KeepWithinLimits(const OutputSink& output, std::size_t produced) {
    if (produced == 0) return;
    const OutputLimits& limits = outputLimits_;
    if (limits.expansionRatio != 0) {
        const std::uint64_t after = outcome_.bytesWritten + produced;
        const std::uint64_t compressed = info_.extent.compressed;
        // A stream decodes to its own end, past a size field that may be
        // wrong: the limit holds beyond the size the entry declares, and
        // never before it.
        const std::uint64_t declared = untilStreamEnd_ ? 0 : info_.extent.uncompressed;
        // A product past 64 bits is no limit any file system would reach.
        const bool passes =
            compressed <= UINT64_MAX / limits.expansionRatio &&
            after > std::max({limits.expansionFloor, compressed * limits.expansionRatio, declared});
        if (passes) {
            outcome_.kind = Kind::ExpansionLimit;
            outcome_.detail = "more would pass " + std::to_string(limits.expansionRatio) +
                              " times its compressed size and " +
                              std::to_string(limits.expansionFloor) + " bytes";
            throw EntryEndsEarly{};
        }
    }
    if (produced <= uncheckedRoom_) {
        uncheckedRoom_ -= produced;
        return;
    }
    // Looked at every few MiB written, not for each of many small files.
    constexpr std::uint64_t kSpaceCheckInterval = 16 << 20;
    const auto space = output.FileSystemSpace();
    if (!space) return;
    const std::uint64_t reserve =
        std::min(limits.reserveBytes, space->total / 100 * limits.reservePercent);
    if (space->available < reserve || space->available - reserve < produced) {
        outcome_.kind = Kind::WriteFailed;
        outcome_.detail = "the destination keeps its last " + std::to_string(reserve) +
                          " bytes free";
        outcome_.destinationFull = true;
        throw EntryEndsEarly{};
    }
    uncheckedRoom_ = std::min(kSpaceCheckInterval, space->available - reserve - produced);
}

void CZipArchive::WriteEntryData(OutputSink& output, CAutoBuffer& buffer, std::size_t bufferSize) {
    for (;;) {
        const std::size_t produced = ReadEntryData(buffer.Data(), bufferSize);
        KeepWithinLimits(output, produced);
        output.Write(buffer.Data(), produced);
        outcome_.bytesWritten += produced;
        // A block not filled is the end of the data, of the stream or of the
        // decoding; the archive's own end, met earlier, is not: the bytes read
        // before it may still hold output.
        if (DecompressFailed || produced != bufferSize) break;
        // A block at a time: a pause or a stop takes effect within one block
        // of any method, not at the end of an entry of gigabytes.
        StopIfAsked();
    }
    if (info_.readError) {
        const platform::FileError error = std::move(*info_.readError);
        info_.readError.reset();
        throw error;
    }
    const auto crc = decoder_->Crc32();
    outcome_.computedCrc32 = crc ? *crc : info_.crc32;
}

void CZipArchive::StopIfAsked() {
    if (checkPoint_ && !checkPoint_()) {
        outcome_.kind = Kind::Stopped;
        throw EntryEndsEarly{};
    }
}

void CZipArchive::RestartEntryData(OutputSink& output) {
    output.Truncate();
    if (copyTo_) copyTo_->RestartData();
    storage_.Seek(static_cast<std::int64_t>(info_.extent.dataStart), CBigFile::Origin::Begin);
    DecompressFailed = false;
    outcome_.bytesWritten = 0;
    StartDecoding(false);
}

void CZipArchive::StartDecoding(bool fast) {
    const CFileHeader& entry = centralDir_[opened_];
    ReleaseDecoder();
    if (fast) {
        if (spareInflate_) {
            spareInflate_->Restart();
        } else {
            spareInflate_ = std::make_unique<IsalInflateDecoder>();
        }
        decoder_ = std::move(spareInflate_);
        decoderIsFast_ = true;
    } else {
        decoder_ = MakeEntryDecoder(entry.method, entry.flag, limits_,
                                    untilStreamEnd_ ? std::nullopt
                                                    : std::optional(info_.extent.uncompressed));
    }
    info_.ownCrc = !decoder_->Crc32().has_value();
    info_.streamEnded = false;
    info_.dataCut = false;
    info_.readError.reset();
    info_.pending = {};
    info_.crc32 = 0;
    info_.inputCrc32 = 0;
    info_.compressedConsumed = 0;
    info_.compressedLeft = info_.extent.compressed;
    // A compressed stream ends where its format says it does, whatever the
    // size field says; stored data has no end of its own but its size.
    info_.uncompressedLeft = entry.method == zip::kMethodStored
                                 ? info_.extent.uncompressed
                                 : std::numeric_limits<std::uint64_t>::max();
}

void CZipArchive::SalvageIfDamaged(const CFileHeader& entry, OutputSink& output) {
    const bool deflate64 = entry.method == zip::kMethodDeflate64;
    if (!salvage_ || (entry.method != zip::kMethodDeflated && !deflate64)) return;
    if (outcome_.kind != Kind::DamagedData && outcome_.kind != Kind::CrcMismatch &&
        outcome_.kind != Kind::CutShort) {
        return;
    }
    const std::uint64_t fileLength = storage_.Length();
    const std::uint64_t dataStart = info_.extent.dataStart;
    const std::uint64_t dataLength = std::min(
        info_.extent.compressed, fileLength > dataStart ? fileLength - dataStart : 0);
    // Without data there is nothing to salvage: the outcome stays.
    if (dataLength == 0) return;
    const std::function<void()> stopIfAsked = [this] { StopIfAsked(); };
    FileRangeSource file(storage_.File(), dataStart, dataLength);
    StoppableSource source(file, stopIfAsked);
    SalvageClues clues{.knownDamaged = true,
                       .uncompressedSize = std::nullopt,
                       .dataCut = dataLength < info_.extent.compressed,
                       .deflate64 = deflate64};
    if (!entry.sizesUnknown) clues.uncompressedSize = entry.uncompressedSize;
    const SalvagePlan plan = PlanSalvage(source, clues);
    // Nothing shows where the fault lies: the file stays as it was written.
    if (!plan.damageFound) return;
    output.Truncate();
    FileSink sink(output, stopIfAsked);
    SalvageOptions options;
    options.placeholder = placeholder_;
    options.deflate64 = deflate64;
    if (!entry.sizesUnknown) {
        options.uncompressedSize = entry.uncompressedSize;
        options.crc32 = entry.crc32;
    }
    const SalvageReport report = WriteSalvaged(source, plan, options, sink);
    outcome_.kind = Kind::Salvaged;
    outcome_.bytesWritten = sink.written;
    outcome_.computedCrc32 = sink.crc32;
    outcome_.decodedBeforeDamage = report.decodedBeforeDamage;
    outcome_.recoveredAfterDamage = report.recoveredAfterDamage;
    outcome_.placeholders = report.placeholders;
    outcome_.unconfirmed = report.unconfirmed;
    outcome_.positionsKnown = report.positionsKnown;
    outcome_.damagedRanges = report.damagedRanges;
    outcome_.bitCorrected = report.bitCorrected;
}

bool CZipArchive::OpenEntry(std::size_t index) {
    if (!centralDir_.IsValidIndex(index)) return false;
    AbandonEntry();  // what an earlier error left half open
    info_.extent = centralDir_.OpenFile(index);
    opened_ = index;
    const CFileHeader& entry = centralDir_[index];
    untilStreamEnd_ = entry.sizesUnknown;
    entryTime_ = entry.ModificationTime();
    info_.input.Allocate(CZipInternalInfo::kInputBufferSize);
    StartDecoding(fastInflate_ && entry.method == zip::kMethodDeflated && !entry.sizesUnknown);
    extracting_ = true;
    return true;
}

std::size_t CZipArchive::ReadEntryData(std::uint8_t* buffer, std::size_t size) {
    if (!extracting_ || size == 0 || info_.streamEnded) return 0;
    std::size_t space =
        static_cast<std::size_t>(std::min<std::uint64_t>(size, info_.uncompressedLeft));
    std::size_t produced = 0;
    while (space > 0) {
        if (info_.pending.empty() && info_.compressedLeft > 0) {
            const auto request = static_cast<std::size_t>(
                std::min<std::uint64_t>(CZipInternalInfo::kInputBufferSize, info_.compressedLeft));
            std::size_t got = 0;
            try {
                got = storage_.Read(info_.input.Data(), request, false);
            } catch (const platform::FileError& error) {
                // What was decoded before the failing read is written first.
                if (produced == 0) throw;
                info_.readError = error;
                return produced;
            }
            // The archive ends inside the data: the decoder still gives what it
            // holds of the bytes read, so it goes on without more input.
            if (copyTo_) copyTo_->WriteData({info_.input.Data(), got});
            if (info_.inputCrc)
                info_.inputCrc32 = crc32_gzip_refl(info_.inputCrc32, info_.input.Data(), got);
            info_.dataCut = got < request;
            info_.compressedLeft = info_.dataCut ? 0 : info_.compressedLeft - request;
            info_.pending = {info_.input.Data(), got};
        }
        const DecodeStep step = decoder_->Decode(info_.pending, {buffer + produced, space});
        if (info_.ownCrc) {
            info_.crc32 = static_cast<std::uint32_t>(
                crc32_z(info_.crc32, buffer + produced, step.produced));
        }
        info_.pending = info_.pending.subspan(step.consumed);
        info_.compressedConsumed += step.consumed;
        info_.uncompressedLeft -= step.produced;
        space -= step.produced;
        produced += step.produced;
        switch (step.status) {
            case DecodeStep::Status::End:
                info_.streamEnded = true;
                return produced;
            case DecodeStep::Status::DamagedData:
            case DecodeStep::Status::MemoryLimit:
                DecompressFailed = true;
                failure_ = step.status == DecodeStep::Status::MemoryLimit ? Kind::MemoryLimit
                                                                           : Kind::DamagedData;
                return produced;
            case DecodeStep::Status::Progress:
                // No progress with every byte of the data handed over: the data
                // ended before the entry did.
                if (step.consumed == 0 && step.produced == 0 && info_.compressedLeft == 0 &&
                    info_.pending.empty()) {
                    info_.streamEnded = !info_.dataCut && decoder_->EndsWhereDataEnds();
                    return produced;
                }
                break;
        }
    }
    return produced;
}

bool CZipArchive::CloseEntry(OutputSink& output) {
    if (!extracting_) return false;
    ReleaseDecoder();
    const bool timed = output.SetModificationTime(entryTime_);
    output.Close();
    // Before the data descriptor is checked, which may raise.
    NameOutput();
    if (!timed) return false;
    extracting_ = false;
    centralDir_.CloseFile();
    return true;
}

void CZipArchive::AbandonEntry() noexcept {
    if (!extracting_) return;
    ReleaseDecoder();
    extracting_ = false;
}

void CZipArchive::ReleaseDecoder() noexcept {
    if (decoderIsFast_) {
        spareInflate_.reset(static_cast<IsalInflateDecoder*>(decoder_.release()));
        decoderIsFast_ = false;
    }
    decoder_.reset();
}

}  // namespace kelvaro
