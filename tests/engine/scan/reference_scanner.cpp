/*
 * Works out what a recovery scan should find in an archive by stepping through it position by
 * position with small direct reads, and runs the real scan into the same kind of outcome so that
 * the two can be compared. Quick Repair walks the local headers once to learn where the last entry
 * ends, collects central records from there, then walks the local headers again to keep the
 * entries. Advance Repair notes local header positions, collects central records and only then
 * reads the entries. Both finish by matching the central records against the entries. The passes
 * share one position, a resume point and a progress threshold, so their order matters.
 */
#include "tests/engine/scan/reference_scanner.h"

#include <array>
#include <optional>

#include "engine/records/entry_name_decoder.h"
#include "engine/records/zip_exception.h"
#include "engine/records/zip_format.h"
#include "engine/scan/recovery_scan.h"
#include "engine/scan/scan_reader.h"
#include "engine/storage/zip_storage.h"

namespace kelvaro::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Good for one Run: the records, the record cursor and the cut header are never reset. Results go
// straight into the caller's outcome, so what was found before an exception stays there.
class Reference {
public:
    Reference(const std::filesystem::path& path, ScanOutcome& out) : names_(""), out_(out) {
        storage_.Open(path, 0, 1);
        length_ = storage_.Length();
    }

    void Run(RepairMode mode) {
        if (mode == RepairMode::Quick) {
            // This pass discards its entries. It is run for `resume_`, for the cut header and for
            // the descriptor mark.
            LocalScan(false);
            // Starting at the end of the last jump keeps signature bytes inside entry data from
            // being taken for central records. With no local header found, `resume_` is still 0
            // and the whole file is searched.
            position_ = resume_;
            // A record that starts fewer than 50 bytes before the end is not read, so the 46 fixed
            // bytes are whole wherever one is.
            while (position_ + 50 <= length_) {
                if (Matches(position_, zip::kCentralHeaderSignature)) {
                    CentralNameRead(position_);
                } else {
                    ++position_;
                }
            }
            // LocalScan reports `resume_` as the progress made, so without this the second pass
            // would begin by reporting the end of the first.
            resume_ = 0;
            LocalScan(true);
        } else {
            std::vector<std::uint64_t> local;
            next_ = 0;
            position_ = 0;
            while (position_ < length_) {
                Report(position_);
                NoteCutHeader(position_);
                if (WholeLocalHeaderAt(position_)) {
                    const Bytes h = Record(position_, 30);
                    CFileHeader e = Fill(h, position_);
                    // A name longer than 500 bytes is not skipped: the walk goes on from the end
                    // of the 30 fixed bytes.
                    nameSkip_ = e.fileNameLength <= 500 ? e.fileNameLength : 0;
                    Lookback(position_);
                    Resolve(position_, e);
                    local.push_back(position_);
                    // The extra field is left out of the jump. With a 5-byte name, 20 extra bytes
                    // and 100 bytes of data, the walk lands at 135 from the header while the data
                    // ends at 155, and the last 20 bytes are stepped through singly.
                    Jump(30 + nameSkip_);
                    Jump(e.compressedSize);
                } else {
                    ++position_;
                }
            }
            next_ = 0;
            position_ = resume_;
            while (position_ + 50 <= length_) {
                Report(position_);
                if (Matches(position_, zip::kCentralHeaderSignature)) {
                    const Bytes h = Record(position_, 46);
                    CentralRead(position_, true);
                    // Here the name is skipped whatever its length, unlike in Quick Repair, where
                    // one over 500 bytes is not.
                    Jump(46 + zip::Read16(&h[28]));
                } else {
                    ++position_;
                }
            }
            for (auto offset : local) {
                // EntryRead adds nothing to the table, so the reference to the new last element
                // stays valid while it is filled.
                out_.entries.emplace_back();
                EntryRead(offset, out_.entries.back(), false);
            }
        }
        Account(mode);
    }

private:
    // A central record, with `wide` set when its offset came from a Zip64 block and so must match
    // a position in all 64 bits.
    struct Record_ {
        CFileHeader header;
        bool wide = false;
    };

    void NoteCutHeader(std::uint64_t p) {
        // Only the first cut header is kept. In a file of 1000 bytes, a signature at 971 to 996
        // counts: its four bytes are there, but the 30 fixed bytes are not.
        if (!cut_ && Matches(p, zip::kLocalHeaderSignature) && p + 30 > length_) cut_ = p;
    }

    // The entry a central record names: the first at the lowest position it
    // may stand for, else any with its name, sizes and CRC-32.
    std::optional<std::size_t> Find(const Record_& r) {
        std::optional<std::size_t> found;
        const auto& entries = out_.entries;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const std::uint64_t at = entries[i].localHeaderOffset;
            if (!SamePosition(at, r.header.localHeaderOffset, r.wide)) continue;
            // The strict comparison leaves the earlier entry standing when two were read at the
            // same position.
            if (!found || at < entries[*found].localHeaderOffset) found = i;
        }
        if (found) return found;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const CFileHeader& e = entries[i];
            // Entries of unknown size are passed over, because their zeroed sizes could agree with
            // the record of an empty file.
            if (!e.sizesUnknown && e.fileName == r.header.fileName && e.crc32 == r.header.crc32 &&
                e.compressedSize == r.header.compressedSize &&
                e.uncompressedSize == r.header.uncompressedSize) {
                return i;
            }
        }
        return std::nullopt;
    }

    // Version and attributes are taken from the central record in every case. Sizes and CRC-32 are
    // taken only where the local side gave none, so known local values are not overwritten.
    static void TakeSizes(CFileHeader& e, const CFileHeader& r) {
        e.versionMadeBy = r.versionMadeBy;
        e.externalAttributes = r.externalAttributes;
        if (!e.sizesUnknown) return;
        e.crc32 = r.crc32;
        e.compressedSize = r.compressedSize;
        e.uncompressedSize = r.uncompressedSize;
        e.sizesUnknown = false;
        e.sizesFromCentral = true;
    }

    // Goes through the records in the order they were read. Entries that Advance Repair adds on
    // the way can be found by later records, and the cut header is told last.
    void Account(RepairMode mode) {
        std::optional<CFileHeader> cutEntry;
        for (const Record_& r : records_) {
            if (const auto i = Find(r)) {
                TakeSizes(out_.entries[*i], r.header);
                continue;
            }
            const std::uint64_t at = r.header.localHeaderOffset;
            if (mode == RepairMode::Advance && at + 30 <= length_) {
                CFileHeader e;
                EntryRead(at, e, false);
                // A header whose signature is broken is still accepted if its other fields fit the
                // record. The name must not be empty, since names over 500 bytes are left empty on
                // both sides, and the CRC-32 must not be 0, since a run of zero bytes would
                // otherwise fit a record with zero fields.
                const bool describes =
                    (!e.fileName.empty() && e.fileName == r.header.fileName) ||
                    (e.fileNameLength == r.header.fileNameLength && e.crc32 == r.header.crc32 &&
                     e.compressedSize == r.header.compressedSize && e.crc32 != 0);
                if (Matches(at, zip::kLocalHeaderSignature) || describes) {
                    TakeSizes(e, r.header);
                    out_.entries.push_back(e);
                    continue;
                }
            }
            // The record names the header cut by the end of the file, so it describes that entry
            // and is not told as not found too.
            if (cut_ == at) {
                cutEntry = r.header;
                continue;
            }
            out_.unrecovered.push_back({r.header, UnrecoveredEntry::Why::NotFound});
        }
        if (!cut_) return;
        // No record names the cut header, so its position is all that is known of it and its name
        // stays empty.
        if (!cutEntry) cutEntry.emplace().localHeaderOffset = *cut_;
        out_.unrecovered.push_back({*cutEntry, UnrecoveredEntry::Why::HeaderCut});
    }

    bool Matches(std::uint64_t p, const zip::Signature& s) {
        if (p + 4 > length_) return false;
        std::array<std::uint8_t, 4> b{};
        storage_.Seek(static_cast<std::int64_t>(p), CBigFile::Origin::Begin);
        storage_.Read(b.data(), 4, true);
        return zip::Matches(b.data(), s);
    }

    // At or past the end of the file the result is n zero bytes, with nothing read.
    Bytes Record(std::uint64_t p, std::size_t n) {
        Bytes b(n, 0);
        if (p < length_) {
            storage_.Seek(static_cast<std::int64_t>(p), CBigFile::Origin::Begin);
            storage_.Read(b.data(), n, true);
        }
        return b;
    }

    // The name at p, read with the extra field of length m after it.
    DecodedName Name(std::uint64_t p, std::size_t n, std::size_t m, std::uint16_t flag) {
        Bytes b(n + m, 0);
        std::size_t got = 0;
        if (p < length_) {
            storage_.Seek(static_cast<std::int64_t>(p), CBigFile::Origin::Begin);
            got = storage_.Read(b.data(), n + m, false);
        }
        // A read cut by the end of the file fills the name first. With a 10-byte name and 8 extra
        // bytes, 12 bytes read give the whole name and 2 extra bytes, while 6 give part of the
        // name and no extra field.
        const std::size_t name = std::min(n, got);
        return names_.Decode({b.data(), name}, flag, {b.data() + name, got - name});
    }

    static void SetName(CFileHeader& e, DecodedName name) {
        e.fileName = std::move(name.text);
        e.legacyName = std::move(name.legacyBytes);
    }

    // Reports at the first position at or past the threshold, then not again for 100 bytes. After
    // a jump from 0 to 5000, the next reports are due at 5000 and 5100. With `doneIsResume` the
    // threshold still follows p, but the value told is the end of the last jump.
    void Report(std::uint64_t p, bool doneIsResume = false) {
        if (p >= next_) {
            next_ = p + 100;
            out_.reports.emplace_back(doneIsResume ? resume_ : p, length_);
        }
    }

    // Only jumps move `resume_`; single steps do not. It therefore marks the end of the last
    // header or entry recognised.
    void Jump(std::uint64_t length) {
        position_ = zip::SaturatingAdd(position_, length);
        resume_ = position_;
    }

    // A signed descriptor with 4-byte sizes takes 16 bytes, so one that ends right before p has
    // its signature at p - 16. The 24-byte form is not looked for here.
    void Lookback(std::uint64_t p) {
        if (p < 16) return;
        const Bytes b = Record(p - 16, 16);
        if (zip::Matches(b.data(), zip::kDescriptorSignature)) MarkDescriptorSeen();
    }

    // The 64-bit values of a header's Zip64 block, read field by field.
    std::optional<Bytes> Zip64Block(std::uint64_t at, std::size_t length) {
        Bytes extra(length, 0);
        std::size_t got = 0;
        if (at < length_) {
            storage_.Seek(static_cast<std::int64_t>(at), CBigFile::Origin::Begin);
            got = storage_.Read(extra.data(), length, false);
        }
        extra.resize(got);
        for (std::size_t i = 0; i + 4 <= extra.size();) {
            const std::size_t size = zip::Read16(&extra[i + 2]);
            // A field that claims more bytes than were read ends the search, so a truncated Zip64
            // block counts as absent.
            if (i + 4 + size > extra.size()) break;
            if (zip::Read16(&extra[i]) == 1) return Bytes(&extra[i + 4], &extra[i + 4] + size);
            i += 4 + size;
        }
        return std::nullopt;
    }

    CFileHeader Fill(const Bytes& h, std::uint64_t p) {
        CFileHeader e;
        e.versionNeeded = zip::Read16(&h[4]);
        e.flag = zip::Read16(&h[6]);
        e.method = zip::Read16(&h[8]);
        e.modTime = zip::Read16(&h[10]);
        e.modDate = zip::Read16(&h[12]);
        e.crc32 = zip::Read32(&h[14]);
        e.compressedSize = zip::Read32(&h[18]);
        e.uncompressedSize = zip::Read32(&h[22]);
        e.fileNameLength = zip::Read16(&h[26]);
        e.extraFieldLength = zip::Read16(&h[28]);
        e.localHeaderOffset = p;
        const auto block = Zip64Block(p + 30 + e.fileNameLength, e.extraFieldLength);
        e.zip64 = block.has_value();
        // If either size is marked, both are taken from the block, uncompressed size first. A
        // block shorter than 16 bytes leaves the marked values as they are.
        if (block && block->size() >= 16 &&
            (e.compressedSize == 0xFFFFFFFF || e.uncompressedSize == 0xFFFFFFFF)) {
            e.uncompressedSize = zip::Read64(&(*block)[0]);
            e.compressedSize = zip::Read64(&(*block)[8]);
        }
        return e;
    }

    // Uncompressed size, compressed size and local header offset of a central
    // header, and 1 when the offset came from its Zip64 block.
    std::array<std::uint64_t, 4> CentralValues(const Bytes& h, std::uint64_t p) {
        std::array<std::uint64_t, 4> values{zip::Read32(&h[24]), zip::Read32(&h[20]),
                                            zip::Read32(&h[42]), 0};
        if (values[0] != 0xFFFFFFFF && values[1] != 0xFFFFFFFF && values[2] != 0xFFFFFFFF) {
            return values;
        }
        const auto block = Zip64Block(p + 46 + zip::Read16(&h[28]), zip::Read16(&h[30]));
        if (!block) return values;
        std::size_t at = 0;
        for (std::size_t i = 0; i < 3; ++i) {
            // Unlike in a local header, the block holds values only for the marked fields, packed
            // in this order. If the offset alone is marked, the first 8 bytes are the offset. If
            // two are marked and the block has 8 bytes, the second keeps its marker.
            if (values[i] != 0xFFFFFFFF) continue;
            if (at + 8 > block->size()) break;
            values[i] = zip::Read64(&(*block)[at]);
            at += 8;
            if (i == 2) values[3] = 1;
        }
        return values;
    }

    // A 32-bit central offset holds only the low 32 bits of a position.
    static bool SamePosition(std::uint64_t local, std::uint64_t central, bool wide) {
        // A local header at 0x100000014 matches a narrow central offset of 0x14, but not a wide
        // one.
        return (wide ? local : local & 0xFFFFFFFF) == central;
    }

    // A header whose 30 fixed bytes are cut by the end of the file is no header.
    bool WholeLocalHeaderAt(std::uint64_t p) {
        return Matches(p, zip::kLocalHeaderSignature) && p + 30 <= length_;
    }

    // The fields of a descriptor (after any signature) at d: CRC-32 and sizes.
    void TakeDescriptor(std::uint64_t d, bool wide, CFileHeader& e) {
        const Bytes b = Record(d, wide ? 20 : 12);
        e.crc32 = zip::Read32(&b[0]);
        e.compressedSize = wide ? zip::Read64(&b[4]) : zip::Read32(&b[4]);
        e.uncompressedSize = wide ? zip::Read64(&b[12]) : zip::Read32(&b[8]);
        e.zip64 = wide;
    }

    // What follows a descriptor ending at `end` agrees with it.
    bool Agrees(const CFileHeader& e, std::uint64_t end) {
        if (e.method == 0 && e.compressedSize != e.uncompressedSize) return false;
        return end == length_ || Matches(end, zip::kLocalHeaderSignature) ||
               Matches(end, zip::kCentralHeaderSignature);
    }

    // The streamed entry's own descriptor, each form tried position by
    // position: with a signature (the entry's own width first), then without
    // one right before the next header; else the first with a signature that fits.
    void Resolve(std::uint64_t p, CFileHeader& e) {
        // Without the streaming flag, or with a real compressed size in the header, the header's
        // own values stand.
        if (!(e.flag & 8) || (e.compressedSize != 0 && e.compressedSize != 0xFFFFFFFF)) return;
        const std::uint64_t start = p + 30 + e.fileNameLength + e.extraFieldLength;
        std::optional<CFileHeader> fitting;
        for (const bool wide : {e.zip64, !e.zip64}) {
            const std::uint64_t size = wide ? 24 : 16;
            for (std::uint64_t d = start; d + size <= length_; ++d) {
                if (!Matches(d, zip::kDescriptorSignature)) continue;
                const Bytes b = Record(d, size);
                const std::uint64_t c = wide ? zip::Read64(&b[8]) : zip::Read32(&b[8]);
                // The compressed size must equal the distance from the start of the data. With
                // data from 100 and a signature at 600 it must be 500, which rules out most
                // signature bytes occurring inside the data.
                if (c != d - start) continue;
                CFileHeader candidate = e;
                TakeDescriptor(d + 4, wide, candidate);
                if (Agrees(candidate, d + size)) {
                    e = candidate;
                    return;
                }
                // The length fits but what follows does not. It is kept as a last resort, and the
                // other width is still tried; of two such candidates the first stands.
                if (!fitting) fitting = candidate;
                break;
            }
        }
        std::uint64_t next = start;
        while (next < length_ && !Matches(next, zip::kLocalHeaderSignature) &&
               !Matches(next, zip::kCentralHeaderSignature)) {
            ++next;
        }
        for (const bool wide : {e.zip64, !e.zip64}) {
            const std::uint64_t fields = wide ? 20 : 12;
            // Too few bytes for this form. This also covers data that would start past the end of
            // the file, where `next` equals `start`.
            if (next - start < fields) continue;
            CFileHeader candidate = e;
            TakeDescriptor(next - fields, wide, candidate);
            // With data from 100 and the next header at 612, the 4-byte form has its fields at 600
            // and must say 500, while the 8-byte form has them at 592 and must say 492.
            if (candidate.compressedSize == next - fields - start && Agrees(candidate, next)) {
                e = candidate;
                return;
            }
        }
        if (fitting) {
            e = *fitting;
            return;
        }
        // With a size of 0 the walk goes on right after the name and steps through the data. The
        // mark lets a central record supply the values later.
        e.compressedSize = 0;
        e.uncompressedSize = 0;
        e.sizesUnknown = true;
    }

    void EntryRead(std::uint64_t p, CFileHeader& e, bool matchNames) {
        e = Fill(Record(p, 30), p);
        // The name stays empty, and no central record is used up for this entry.
        if (e.fileNameLength > 500) {
            nameSkip_ = 0;
            Resolve(p, e);
            return;
        }
        nameSkip_ = e.fileNameLength;
        SetName(e, Name(p + 30, e.fileNameLength, e.extraFieldLength, e.flag));
        Lookback(p);
        Resolve(p, e);
        // Entries with names over 500 bytes take no record, so records with such names are passed
        // over to keep the two sequences in step.
        while (matchNames && nextRecord_ < records_.size() &&
               records_[nextRecord_].header.fileNameLength > 500) {
            ++nextRecord_;
        }
        if (matchNames && nextRecord_ < records_.size()) {
            // The record is used up whether or not it fits. With entries A and C found and records
            // for A, B and C, C is compared with B, fails on position and keeps its local name.
            const Record_& named = records_[nextRecord_++];
            const CFileHeader& r = named.header;
            // The central name replaces the local one only when position, compressed size and name
            // length agree and just the text differs.
            if (SamePosition(e.localHeaderOffset, r.localHeaderOffset, named.wide) &&
                r.compressedSize == e.compressedSize && r.fileNameLength == e.fileNameLength &&
                r.fileName != e.fileName) {
                e.fileName = r.fileName;
                e.legacyName = r.legacyName;
            }
        }
    }

    void LocalScan(bool keep) {
        next_ = 0;
        position_ = 0;
        while (position_ < length_) {
            Report(position_, true);
            NoteCutHeader(position_);
            if (WholeLocalHeaderAt(position_)) {
                CFileHeader scratch;
                // A discarded entry is still read in full, since its size decides the jump.
                CFileHeader& e = keep ? out_.entries.emplace_back() : scratch;
                EntryRead(position_, e, keep);
                Jump(30 + nameSkip_);
                Jump(e.compressedSize);
            } else {
                ++position_;
            }
        }
    }

    void CentralNameRead(std::uint64_t p) {
        const std::uint16_t n = CentralRead(p, false);
        nameSkip_ = n > 500 ? 0 : n;
        Jump(46 + nameSkip_);
    }

    // Appends the central record at p and returns its name length; Quick
    // Repair looks back before the records it names.
    std::uint16_t CentralRead(std::uint64_t p, bool advance) {
        const Bytes h = Record(p, 46);
        // The record is kept even when its name is over 500 bytes. It then has an empty name but
        // still counts when entries are accounted for.
        Record_& record = records_.emplace_back();
        CFileHeader& r = record.header;
        r.versionMadeBy = zip::Read16(&h[4]);
        r.versionNeeded = zip::Read16(&h[6]);
        r.externalAttributes = zip::Read32(&h[38]);
        r.flag = zip::Read16(&h[8]);
        r.method = zip::Read16(&h[10]);
        r.modTime = zip::Read16(&h[12]);
        r.modDate = zip::Read16(&h[14]);
        r.crc32 = zip::Read32(&h[16]);
        r.fileNameLength = zip::Read16(&h[28]);
        r.extraFieldLength = zip::Read16(&h[30]);
        const auto values = CentralValues(h, p);
        r.uncompressedSize = values[0];
        r.compressedSize = values[1];
        r.localHeaderOffset = values[2];
        record.wide = values[3] == 1;
        if (r.fileNameLength <= 500) {
            SetName(r, Name(p + 46, r.fileNameLength, r.extraFieldLength, r.flag));
            // The last entry has no local header after it, so its descriptor can only be seen by
            // looking back from a central record.
            if (!advance) Lookback(p);
        }
        return r.fileNameLength;
    }

    CZipStorage storage_;
    EntryNameDecoder names_;
    ScanOutcome& out_;
    std::uint64_t length_ = 0;
    std::uint64_t position_ = 0;
    std::uint64_t resume_ = 0;
    std::uint64_t next_ = 0;
    std::uint64_t nameSkip_ = 0;
    std::vector<Record_> records_;
    // The next record to pair with an entry in Quick Repair's second local pass.
    std::size_t nextRecord_ = 0;
    std::optional<std::uint64_t> cut_;
};

// The descriptor mark is global, so it is cleared before the scan and read after it, also when the
// scan throws. A CZipException becomes part of the outcome; other exceptions pass through.
template <typename Scan>
ScanOutcome Capture(Scan&& scan) {
    ScanOutcome out;
    ClearDescriptorSeen();
    try {
        scan(out);
    } catch (const CZipException& error) {
        out.errorCause = error.Cause();
    }
    out.descriptorSeen = DescriptorSeen();
    return out;
}

}  // namespace

ScanOutcome ReferenceScan(const std::filesystem::path& archive, RepairMode mode) {
    return Capture([&](ScanOutcome& out) { Reference(archive, out).Run(mode); });
}

// The two block sizes set how the reader fetches the file, so a test can vary them and expect the
// same outcome as the reference.
ScanOutcome RealScan(const std::filesystem::path& archive, RepairMode mode, std::size_t jumpBlock,
                     std::size_t largestBlock) {
    return Capture([&](ScanOutcome& out) {
        const CBigFile file = CBigFile::OpenForReading(archive);
        ScanReader reader(file, archive.string(), {jumpBlock, largestBlock});
        const EntryNameDecoder names("");
        const OpenProgressListener listener = [&out](std::uint64_t done, std::uint64_t total) {
            out.reports.emplace_back(done, total);
            return 0;
        };
        ScanFindings findings;
        try {
            RecoveryScan(reader, names, listener, findings).Run(mode);
        } catch (...) {
            // The findings are local and would be lost as the exception leaves, so the entries
            // found so far are handed over first, as the reference does by writing into the
            // outcome directly.
            out.entries = std::move(findings.entries);
            throw;
        }
        out.entries = std::move(findings.entries);
        out.unrecovered = std::move(findings.unrecovered);
    });
}

}  // namespace kelvaro::test
