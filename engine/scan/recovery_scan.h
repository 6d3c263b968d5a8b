#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/records/entry_name_decoder.h"
#include "engine/records/file_header.h"
#include "engine/records/zip64_extra.h"
#include "engine/scan/descriptor_index.h"
#include "engine/scan/open_progress.h"
#include "engine/scan/repair_state.h"
#include "engine/scan/scan_reader.h"

namespace kelvaro {

// One reading of an archive that rebuilds its entry table from the headers a
// byte-by-byte signature scan finds, trusting no end record or directory.
//
// Quick: walk the chain of local headers; the central headers found after it
// only correct names, while the two pair up one to one in order.
// Advance: read an entry at every local header the scan finds, then at every
// further position that a central header names.
//
// A local header cut by the end of the file ends the scan as the end of the
// file would.
class RecoveryScan {
public:
    RecoveryScan(ScanReader& reader, const EntryNameDecoder& names,
                 const OpenProgressListener& listener, std::vector<CFileHeader>& table);

    void Run(RepairMode mode);

private:
    struct CentralRecord {
        std::uint64_t compressedSize;
        std::uint16_t nameLength;
        std::uint64_t localHeaderOffset;
        bool wideOffset;
        std::string name;
    };
    struct CentralOffset {
        std::uint64_t offset;
        bool wide;
    };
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

    ChainWalk WalkLocalChain();
    void ReplayWithNameMatching(ChainWalk& chain);
    void CentralNameScan();
    void LocalOffsetScan();
    void CentralOffsetScan();
    void ReadMergedOffsets();
    // Whether the local scan found a header at the offset a central header
    // names: the very position, or for a 32-bit offset any position with
    // those low 32 bits.
    bool FoundByLocalScan(const CentralOffset& central) const;

    const CFileHeader& EntryRead(std::uint64_t position, CFileHeader& entry);
    // The name of the header whose name starts at `at`, its extra field after it.
    std::string DecodeName(std::uint64_t at, std::uint16_t nameLength, std::uint16_t extraLength,
                           std::uint16_t flag);
    void CentralNameRead(std::uint64_t position);
    void LocalOffsetRead(std::uint64_t position);
    void CentralOffsetRead(std::uint64_t position);
    void Lookback(std::uint64_t headerPosition);
    // Sizes beyond 32 bits live in the header's Zip64 block.
    void ApplyLocalZip64(std::uint64_t position, CFileHeader& entry);
    zip::CentralSizes CentralSizesOf(std::uint64_t position,
                                     std::span<const std::uint8_t, zip::kCentralHeaderSize> header);
    void ResolveStreamedSizes(std::uint64_t headerPosition, CFileHeader& entry);
    void MatchName(CFileHeader& entry);

    // The next local header signature at or after position_ whose 30 fixed
    // bytes lie inside the file; the file's length when there is none.
    std::uint64_t FindWholeLocalHeader();
    void JumpPastLocalHeader(std::uint64_t position);
    void JumpPastCentralHeader(std::uint64_t position);
    // Makes the reports due before testing each position of [from, end) and
    // returns how many it made.
    std::uint64_t Report(std::uint64_t from, std::uint64_t end, ReportedDone done);

    ScanReader& reader_;
    const EntryNameDecoder& names_;
    const OpenProgressListener& listener_;
    std::vector<CFileHeader>& table_;
    const std::uint64_t length_;
    DescriptorIndex descriptors_;

    std::uint64_t position_ = 0;
    std::uint64_t resume_ = 0;
    std::uint64_t nameSkip_ = 0;
    std::uint64_t dataSkip_ = 0;
    std::uint64_t nextReport_ = 0;
    std::vector<CentralRecord> centralRecords_;
    std::size_t nextCentralRecord_ = 0;
    std::vector<std::uint64_t> localOffsets_;
    std::vector<CentralOffset> centralOffsets_;
};

}  // namespace kelvaro
