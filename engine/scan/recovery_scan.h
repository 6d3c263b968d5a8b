#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/records/entry_name_decoder.h"
#include "engine/records/file_header.h"
#include "engine/records/zip64_extra.h"
#include "engine/scan/central_record.h"
#include "engine/scan/descriptor_index.h"
#include "engine/scan/open_progress.h"
#include "engine/scan/repair_state.h"
#include "engine/scan/scan_findings.h"
#include "engine/scan/scan_reader.h"

namespace kelvaro {

// One reading of an archive that rebuilds its entry table from the headers a
// byte-by-byte signature scan finds, trusting no end record or directory.
//
// Quick: walk the chain of local headers; the central headers found after it
// only correct names, while the two pair up one to one in order.
// Advance: read an entry at every local header the scan finds, then at every
// further position that a central header names, where the bytes there are
// that entry's header.
//
// Either way, every central header is then paired with the entry it names
// (EntryLookup): a streamed entry that lost its sizes takes them from it, and
// an entry that no reading recovered is told as unrecovered. A local header
// cut by the end of the file ends the scan as the end of the file would, and
// is told as unrecovered too. A stretch of the file that cannot be read is
// scanned as zeros and told (ScanReader).
class RecoveryScan {
  public:
    RecoveryScan(ScanReader& reader, const EntryNameDecoder& names,
                 const OpenProgressListener& listener, ScanFindings& findings);

    void Run(RepairMode mode);

  private:
    enum class ReportedDone { ResumePosition, Position };

    // The local headers of a chain walk, with the progress reports made
    // before each of them and after the last.
    struct ChainWalk {
        struct Reports {
            std::uint64_t count = 0;
            std::uint64_t done = 0;
        };
        std::vector<CFileHeader> entries;
        std::vector<Reports> reportsBefore;
        Reports trailing;
    };

    void RunQuick();
    void RunAdvance();

    // How many entries the end record counts, when the caller found one
    // before the scan (ScanFindings' structure): the table and the central
    // records are made room for at once, since a table grown by doubling
    // holds up to twice its entries while it moves.
    std::size_t ExpectedEntries() const;
    ChainWalk WalkLocalChain();
    void ReplayReports(const ChainWalk& chain);
    void CentralNameScan();
    void LocalOffsetScan();
    void CentralOffsetScan();
    void AccountForCentralRecords();
    // Advance: reads the entry at the position the record names, when the
    // header found there is that entry's; false when it is not.
    bool ReadNamedEntry(const CFileHeader& named);
    // The attributes of the entry a central record names, and its CRC-32 and
    // sizes when its own were lost.
    static void TakeCentralFields(CFileHeader& entry, const CFileHeader& named);

    const CFileHeader& EntryRead(std::uint64_t position, CFileHeader& entry);
    // The name of the header whose name starts at `at`, its extra field after it.
    DecodedName DecodeName(std::uint64_t at, std::uint16_t nameLength, std::uint16_t extraLength,
                           std::uint16_t flag);
    static void TakeName(CFileHeader& entry, DecodedName name);
    void LocalOffsetRead(std::uint64_t position);
    void CentralRecordRead(std::uint64_t position);
    // The entry the record describes, with its name read.
    CFileHeader NamedHeader(const CentralRecord& record);
    // A spanned set's record counts its offset from the start of the part the
    // entry starts on: the offset becomes one in the joined parts.
    void PlaceOnItsDisk(std::uint32_t disk, CentralRecord& record);
    void Lookback(std::uint64_t headerPosition);
    // Sizes beyond 32 bits live in the header's Zip64 block.
    void ApplyLocalZip64(std::uint64_t position, CFileHeader& entry);
    zip::CentralSizes CentralSizesOf(std::uint64_t position,
                                     std::span<const std::uint8_t, zip::kCentralHeaderSize> header);
    void ResolveStreamedSizes(std::uint64_t headerPosition, CFileHeader& entry);
    // Quick: the entry the record's name pairs with takes that name when the
    // two agree on everything else; named is the record's NamedHeader.
    void MatchName(const CentralRecord& record, CFileHeader named);

    // The next local header signature at or after position_ whose 30 fixed
    // bytes lie inside the file; the file's length when there is none. A
    // signature closer to the end is remembered as a cut header.
    std::uint64_t FindWholeLocalHeader();
    void JumpPastLocalHeader(std::uint64_t position);
    void JumpPastCentralHeader(std::uint64_t position);
    // Makes the reports due before testing each position of [from, end) and
    // returns how many it made.
    std::uint64_t Report(std::uint64_t from, std::uint64_t end, ReportedDone done);

    ScanReader& reader_;
    const EntryNameDecoder& names_;
    const OpenProgressListener& listener_;
    ScanFindings& findings_;
    std::vector<CFileHeader>& table_;
    const std::uint64_t length_;
    DescriptorIndex descriptors_;
    RepairMode mode_ = RepairMode::Quick;

    std::uint64_t position_ = 0;
    std::uint64_t resume_ = 0;
    std::uint64_t nameSkip_ = 0;
    std::uint64_t dataSkip_ = 0;
    std::uint64_t nextReport_ = 0;
    std::vector<CentralRecord> centralRecords_;
    std::size_t nextNamedEntry_ = 0;
    std::optional<std::uint64_t> cutHeader_;
};

}  // namespace kelvaro
