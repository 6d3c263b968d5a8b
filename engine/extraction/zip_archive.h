#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/decoders/entry_decoder.h"
#include "engine/extraction/archive_structure.h"
#include "engine/extraction/extraction_outcome.h"
#include "engine/extraction/output_folders.h"
#include "engine/extraction/output_limits.h"
#include "engine/extraction/output_names.h"
#include "engine/extraction/output_sink.h"
#include "engine/extraction/repaired_archive.h"
#include "engine/records/entry_name_decoder.h"
#include "engine/records/entry_path.h"
#include "engine/records/file_header.h"
#include "engine/records/zip_exception.h"
#include "engine/scan/central_dir.h"
#include "engine/scan/open_progress.h"
#include "engine/scan/repair_state.h"
#include "engine/storage/auto_buffer.h"
#include "engine/storage/zip_storage.h"
#include "platform/folder.h"

namespace kelvaro {

struct ByteEdits;
class IsalInflateDecoder;

// The reading state of the entry being extracted.
struct CZipInternalInfo {
    static constexpr std::size_t kInputBufferSize = 16384;
    CCentralDir::DataExtent extent;
    CAutoBuffer input;
    // The CRC-32 of the output, unless the decoder computes it itself.
    bool ownCrc = true;
    std::uint32_t crc32 = 0;
    std::span<const std::uint8_t> pending;  // read, not yet taken by the decoder
    // The compressed stream came to its end (not merely the data to theirs).
    bool streamEnded = false;
    // The archive's end came before the end of the data.
    bool dataCut = false;
    // A read of the data failed after some output was decoded: that output is
    // written first, and the error is raised after it.
    std::optional<platform::FileError> readError;
    std::uint64_t compressedConsumed = 0;
    std::uint64_t compressedLeft = 0;
    // With inputCrc on, the CRC-32 of the compressed bytes read since the
    // data last started (inputCrc32).
    bool inputCrc = false;
    std::uint32_t inputCrc32 = 0;
    std::uint64_t uncompressedLeft = 0;
};

// What decoding and checking an entry found (CZipArchive::CheckEntry), so
// that its compressed bytes can be copied into a repaired archive without
// decoding them again.
struct EntryCheck {
    ExtractionOutcome outcome;
    // The bytes of its data the check read: the stream may end before them.
    std::uint64_t dataRead = 0;
    // Their CRC-32 (ISA-L's, which costs little next to decoding): a copy
    // that reads other bytes, as a failing medium may return without an
    // error, has not copied what was checked.
    std::uint32_t dataCrc32 = 0;
};

// The one way into the archive engine: open an archive (its entry table is
// rebuilt by scanning the whole file), hand out copies of its entries, write
// entries out as files, close it. Used from one thread at a time.
class CZipArchive {
public:
    // Marks the name of a file still being written.
    static constexpr const char* kPartialSuffix = ".tarnwick-partial";

    // codePage names the legacy code page of names that are not UTF-8 (an
    // iconv name; CP437 when unknown); empty, each archive's is told from
    // its names (EntryNameDecoder).
    explicit CZipArchive(const std::string& codePage = {});
    CZipArchive(const CZipArchive&) = delete;
    CZipArchive& operator=(const CZipArchive&) = delete;
    ~CZipArchive();

    // Opens the archive read-only and rebuilds its entry table in the repair
    // mode in force. A file that cannot be opened gives no entries and no
    // error. Stretches of the file that cannot be read are passed over as
    // damage (UnreadableRanges). Raises CZipException (bad archive) for a
    // record cut by the end of the file and passes on what the progress
    // listener raises; the caller must then close the archive. startOffset is
    // unused: the scans always start at byte 0.
    void OpenArchive(const std::filesystem::path& path, int openMode, int volumeFlag,
                     std::uint64_t startOffset);
    // Opens the archive other has open, with a copy of its entry table and its
    // decoder, fast-inflate, salvage and link settings, and without scanning it
    // again: the two can then extract entries on two threads at once. Nothing
    // is open afterwards when other has nothing open or the file cannot be
    // opened again.
    void OpenCopyOf(const CZipArchive& other);
    std::size_t EntryCount() const noexcept { return centralDir_.EntryCount(); }
    // Copies the entry, its name with "\" separators; false for a bad index.
    bool GetEntryInfo(std::size_t index, CFileHeader& entry) const;
    // The table as the open built it, shared: it stays as it is for as long
    // as it is held, through the next open and the close, so that a listing
    // can keep its entries without copying them. Names have the archive's
    // own "/" separators.
    std::shared_ptr<const std::vector<CFileHeader>> SharedEntries() const {
        return centralDir_.SharedEntries();
    }
    // An entry the open knew of but could not read, not in the table: a
    // central record names it (its fields from there) and no local header of
    // it was found (outcome NotFound), or its local header is cut by the end
    // of the file (CutShort).
    struct Unrecovered {
        CFileHeader entry;  // its name with "\" separators
        ExtractionOutcome outcome;
    };
    std::vector<Unrecovered> UnrecoveredEntries() const;
    // The numbered name a save into an empty folder writes the entry under,
    // because an earlier entry of another name in the archive comes out as
    // the same path, with "\" separators as in entry names; nothing when it
    // keeps its own name (entryName, as GetEntryInfo gives it). Asked for
    // every entry in their order with one planned, which stands for the
    // files written so far, so that a listing numbers its rows as it reads
    // them, exactly as the save will.
    std::optional<std::string> NumberedOnOutput(std::size_t index, const std::string& entryName,
                                                OutputNames& planned);
    // The code page the open archive's names that are not UTF-8 were read in.
    const std::string& NameCodePage() const noexcept { return centralDir_.NameCodePage(); }
    // The stretches of the archive file that the open could not read, sorted.
    const std::vector<ByteRange>& UnreadableRanges() const noexcept {
        return centralDir_.Unreadable();
    }
    // What the open saw of the archive's records beside its entries, and
    // where the file ends inside an entry, if it does. Reads nothing.
    ArchiveStructure Structure() const;
    // Whether the open archive's records disagree in the ways damage from a
    // transfer leaves them, or its end record is missing: the check every
    // open makes, and the whole cost of the transfer repair for an archive
    // without such damage. Reads a few bytes; throws platform::FileError
    // when they cannot be read.
    bool MayHaveTransferDamage() const;
    // Writes the entry under destinationFolder at its relative path, as much
    // of its data as decodes, and records what became of it (LastOutcome).
    // Nothing beneath destinationFolder is reached through a symbolic link.
    // Empty files and folders are made (a folder is named with a trailing
    // separator, or marked by its central record's attributes and without
    // data); an empty file this run made for an entry without data gives way
    // when a later entry needs a folder in its place. Encrypted entries and
    // unknown methods are not written. The data goes to a file named after
    // the entry with
    // kPartialSuffix, which takes the entry's own name when the entry ends,
    // whatever its outcome; when that name is taken by a file written for a
    // different name in the archive (two names that map to one path), the
    // first free NumberedName of it is used instead. Only a file written for
    // the same name is replaced. The outcome's outputPath is the name used.
    // A file error while reading the entry's data (ReadError, with the
    // stretch that failed) or writing it (WriteFailed) ends the entry with
    // the system's message and what the file really holds; a file that
    // cannot be made is NotCreated. True when written, written in part, or
    // passed over; false when not started. Raises CZipException for a cut
    // local header, a disagreeing data descriptor (after the file is written,
    // its outcome recorded) or a decoder that cannot start.
    bool ExtractEntry(std::size_t index, const std::filesystem::path& destinationFolder,
                      std::size_t bufferSize);
    // Adds the entry to archive, the repaired archive being written, and
    // records what became of it (LastOutcome; inRepairedArchive tells whether
    // it was kept). A verified entry keeps its compressed bytes, copied while
    // they are decoded and checked; headers are written anew from what the
    // open knows. Encrypted entries and unknown methods are copied unchecked
    // when the end of their data is known (detail "copied unverified").
    // Other entries are dropped again, or, with includeDamaged, what decodes
    // of them is stored anew under the CRC-32 of those bytes. Check points,
    // limits, salvage and the tested outcome are those of ExtractEntry. Never
    // raises: a write error ends the entry as WriteFailed, the archive cut
    // back to where the entry began.
    // checked: what CheckEntry found of the entry beforehand, on this or
    // another copy of the archive; a verified entry is then only copied.
    void WriteRepairedEntry(std::size_t index, RepairedArchive& archive, std::size_t bufferSize,
                            bool includeDamaged, const EntryCheck* checked = nullptr);
    // Decodes entry index and checks it as WriteRepairedEntry would, writing
    // nothing, so that another thread may write it into the repaired archive
    // by copying alone. Never raises: the outcome tells.
    EntryCheck CheckEntry(std::size_t index, std::size_t bufferSize);
    // The comment of the archive's end record, when the open found one.
    std::string ArchiveComment();
    // What the last ExtractEntry did, also when it raised.
    const ExtractionOutcome& LastOutcome() const noexcept { return outcome_; }
    // The same, moved out: LastOutcome is left empty until the next entry.
    ExtractionOutcome TakeLastOutcome() noexcept { return std::move(outcome_); }
    // What a single entry's decoder may allocate.
    void SetDecoderLimits(const DecoderLimits& limits) { limits_ = limits; }
    // Whether deflated entries are tried with the fast decoder first (on by
    // default). Off, every entry goes through zlib alone; the files written
    // are the same either way.
    void SetFastInflate(bool on) { fastInflate_ = on; }
    // What writing may take of the destination (see OutputLimits).
    void SetOutputLimits(const OutputLimits& limits) { outputLimits_ = limits; }
    // Salvage (off until switched on): a deflated or Deflate64 entry whose
    // data fails to decode, ends short or does not match its CRC-32 is looked
    // at for damage; when some is found, it is written again, decoded past
    // its damage, with placeholder for every byte that cannot be known, and
    // its outcome is Salvaged. Otherwise it stays as it was written.
    void SetSalvage(bool on, std::uint8_t placeholder = '?') {
        salvage_ = on;
        placeholder_ = placeholder;
    }
    // Whether ExtractEntry writes files (on until switched off). Off, the
    // archive is only tested: every entry is decoded and checked exactly as
    // it would be written, within the same limits, and nothing is made, no
    // folder and no file; outcomes name no outputPath.
    void SetWritesFiles(bool on) { writesFiles_ = on; }
    // What becomes of a file that stands at an entry's name before the entry
    // is written, when no entry of the archive wrote it: the entry's file
    // takes the first free numbered name beside it (the default), the entry
    // is not created (NotCreated), or the file is replaced (a link there is
    // replaced itself, never what it points to).
    enum class ExistingFiles { KeepBeside, Refuse, Replace };
    void SetExistingFiles(ExistingFiles policy) { existingFiles_ = policy; }
    // Called between the output blocks of an entry (at most bufferSize bytes
    // apart, whatever the method), on the thread writing it, while more of the
    // entry is to come; it may wait, as a paused save does. False stops the
    // entry where it stands: its file keeps what was written, under its own
    // name, and its outcome is Stopped. Copies made by OpenCopyOf take it
    // along. Empty (the default): entries run to their end.
    using CheckPoint = std::function<bool()>;
    void SetCheckPoint(CheckPoint checkPoint) { checkPoint_ = std::move(checkPoint); }
    // Passes the check point between two entries, as between two blocks:
    // false when it says stop; true without one.
    bool PassCheckPoint() const { return !checkPoint_ || checkPoint_(); }
    // Links (off until switched on): an entry whose Unix mode makes it a
    // symbolic link is written as a file holding its target unless links are
    // on, and then too when its target is not whole (its outcome is not
    // Verified) or leads outside the destination folder
    // (LinkTargetStaysInside); otherwise the file becomes the link. Either
    // way the outcome's detail says which. Nothing is ever written through a
    // link: a later entry beneath one is not created.
    void SetLinks(bool on) { links_ = on; }
    // Forgets the entries and closes the file, abandoning an entry left open.
    void CloseArchive(bool discard) noexcept;

    // Installed by the caller right before OpenArchive and removed after it.
    void SetOpenProgressListener(OpenProgressListener listener) { listener_ = std::move(listener); }

    bool DecompressFailed = false;

private:
    // Ends an entry before its data does (a limit of its output, a stop
    // request); the outcome is set already.
    struct EntryEndsEarly {};

    // Reads the archive just opened as it was before a transfer damaged it,
    // when its records disagree in the ways such damage leaves them
    // (transfer_repair.cpp); an archive whose records agree costs nothing.
    void UndoTransferDamage();
    // Reads a copy of the archive with edits made and keeps it when fewer of
    // its records disagree, or in any case with always; false when not kept.
    bool ReadCorrectedCopy(const ByteEdits& edits, bool always,
                           std::vector<std::uint64_t>* droppedBefore = nullptr);
    void RestoreLostLineEnds();
    // One round of it: false when it changed nothing.
    bool RestoreLostLineEndsOnce();
    // Whether the line-end correction changed the entry's data.
    bool LineEndsRestored(std::size_t index) const;
    bool OpenEntry(std::size_t index);
    std::size_t ReadEntryData(std::uint8_t* buffer, std::size_t size);
    // Sets the file's time, closes it and ends the entry (checking its data
    // descriptor).
    bool CloseEntry(OutputSink& output);
    void AbandonEntry() noexcept;

    // The decoding loop of an opened entry, into the output file.
    void WriteEntryData(OutputSink& output, CAutoBuffer& buffer, std::size_t bufferSize);
    // Empties the output and starts the entry's data again, with its own decoder.
    void RestartEntryData(OutputSink& output);
    void StartDecoding(bool fast);
    // Ends the entry's decoder; the fast one is kept for the next entry.
    void ReleaseDecoder() noexcept;
    // Writes the opened entry's data into output and decides its outcome.
    bool WriteEntry(const CFileHeader& entry, OutputSink& output, std::size_t bufferSize);
    // Makes the file an entry's data is written to, under its partial name;
    // a sink that writes nothing when the archive is only tested. Nothing
    // when a file there already is refused (ExistingFiles::Refuse).
    // relative: the file's path beneath destinationFolder, "/" separated.
    std::optional<OutputSink> CreateOutput(std::size_t index,
                                           const std::filesystem::path& destinationFolder,
                                           const std::string& relative);
    // Whether nothing can stand at name, in found, the folder of path (its
    // file's), beside a file the writing itself put there for an entry: the
    // folder was made by the writing, and the writing made no folder there
    // nor leaves files of such a name. No system call needed.
    bool NothingStandsAt(const OutputFolders::Found& found, const std::string& name,
                         const std::string& path) const;
    // Turns the file just written for a link entry into the link, when
    // SetLinks allows (see there); linkFolder is relative to destinationFolder.
    void WriteLink(const std::filesystem::path& destinationFolder,
                   const std::filesystem::path& linkFolder);
    // Ends the outcome of an entry whose reading or writing failed.
    void RecordFileError(const platform::FileError& error, const OutputSink& output);
    ByteRange UnreadableStretch();
    // Gives the file being written its own name (see ExtractEntry).
    void NameOutput() noexcept;
    // Before produced more bytes are written: stops the entry (raising
    // EntryEndsEarly, its outcome set) when they would pass a limit.
    void KeepWithinLimits(const OutputSink& output, std::size_t produced);
    // At a check point: waits while the run is paused; when it is to stop,
    // ends the entry (raising EntryEndsEarly, its outcome Stopped).
    void StopIfAsked();
    // Whether entries a and b have the same name in the archive, byte for byte.
    bool SameNameInArchive(std::size_t a, std::size_t b);
    // With salvage on, rewrites the output of a deflated or Deflate64 entry
    // whose outcome says it is damaged, when salvage finds where; see
    // SetSalvage.
    void SalvageIfDamaged(const CFileHeader& entry, OutputSink& output);
    bool Skip(std::string why);
    bool NotCreated(std::string why);
    bool NotCreated(const platform::FileError& error);
    // The folder at relative beneath destinationFolder, made as needed.
    OutputFolders::Found OutputFolder(const std::filesystem::path& destinationFolder,
                                      const std::string& relative);
    // Whether the file at path was written, in this run, for an entry without data.
    bool WrittenForEntryWithoutData(const std::filesystem::path& path) const;

    EntryNameDecoder names_;
    CZipStorage storage_;
    CCentralDir centralDir_;
    CZipInternalInfo info_;
    OpenProgressListener listener_;
    CheckPoint checkPoint_;
    DecoderLimits limits_;
    OutputLimits outputLimits_;
    // What may be written, by this and the next entries, before the free
    // space on the destination is looked at again.
    std::uint64_t uncheckedRoom_ = 0;
    std::unique_ptr<EntryDecoder> decoder_;
    // The fast decoder between entries, while decoder_ is not it: its state
    // is some 85 KiB, which a save of many small entries would otherwise
    // allocate, fault in and free for each.
    std::unique_ptr<IsalInflateDecoder> spareInflate_;
    bool decoderIsFast_ = false;
    ExtractionOutcome outcome_;
    TransferFindings transfer_;
    // The local header offsets of the entries LineEndsRestored tells, sorted.
    std::vector<std::uint64_t> lineEndsRestored_;
    ExtractionOutcome::Kind failure_ = ExtractionOutcome::Kind::DamagedData;
    bool extracting_ = false;
    bool fastInflate_ = true;
    bool salvage_ = false;
    std::uint8_t placeholder_ = '?';
    bool writesFiles_ = true;
    ExistingFiles existingFiles_ = ExistingFiles::KeepBeside;
    bool links_ = false;
    // The longest target a link is made for: the system's own limit.
    static constexpr std::size_t kLongestLinkTarget = 4095;
    std::size_t opened_ = 0;
    bool untilStreamEnd_ = false;
    std::time_t entryTime_ = 0;
    // The block each entry's data is decoded into before it is written.
    CAutoBuffer outputBuffer_;
    // The entry being written: a copy kept from entry to entry, whose name
    // needs no new block for each.
    CFileHeader extracted_;
    // Its path beneath the destination folder.
    EntryOutputText extractedPath_;
    OutputFolders outputFolders_;
    // The file being written, still under its partial name.
    struct PendingOutput {
        const platform::Folder* folder;
        std::string partialName;
        std::string path;  // under its own name
        std::size_t nameAt;  // where its name begins in path
        std::size_t index;  // of its entry
    };
    std::optional<PendingOutput> pending_;
    // The repaired archive the compressed bytes read are copied into, while
    // WriteRepairedEntry checks an entry.
    RepairedArchive* copyTo_ = nullptr;
    // The three ways an entry goes into a repaired archive (WriteRepairedEntry):
    // its compressed bytes copied and checked, copied unchecked, or what
    // decodes of it stored anew. The entry is open; each ends it.
    void CopyChecked(const CFileHeader& entry, RepairedArchive& archive,
                     RepairedEntryHeader header, std::size_t bufferSize);
    void CopyUnchecked(RepairedArchive& archive, RepairedEntryHeader header,
                       std::size_t bufferSize);
    // Copies a verified entry as its check read it; false, with nothing
    // kept, when its data can no longer be read, or reads other bytes than
    // the check read (their CRC-32 differs).
    bool CopyVerified(const EntryCheck& checked, RepairedArchive& archive,
                      const RepairedEntryHeader& header, std::size_t bufferSize);
    // Copies the first length bytes of the open entry's data, as they are,
    // after the local header begun in archive, and returns their CRC-32.
    // Nothing when the archive ends inside them. Raises EntryEndsEarly when
    // the run stops (between blocks) or the destination keeps its reserve.
    std::optional<std::uint32_t> CopyData(RepairedArchive& archive, std::uint64_t length, std::size_t bufferSize);
    void StoreAnew(const CFileHeader& entry, RepairedArchive& archive,
                   RepairedEntryHeader header, std::size_t bufferSize);
    // The local header's name and extra fields of the open entry.
    std::string LocalHeaderTail();
    // Shared with a copy made by OpenCopyOf, which writes into the same folders.
    std::shared_ptr<OutputNames> outputNames_ = std::make_shared<OutputNames>();
};

}  // namespace kelvaro
