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

class Reference {
public:
    Reference(const std::filesystem::path& path, ScanOutcome& out) : names_(""), out_(out) {
        storage_.Open(path, 0, 1);
        length_ = storage_.Length();
    }

    void Run(RepairMode mode) {
        if (mode == RepairMode::Quick) {
            LocalScan(false);
            position_ = resume_;
            while (position_ + 50 <= length_) {
                if (Matches(position_, zip::kCentralHeaderSignature)) {
                    CentralNameRead(position_);
                } else {
                    ++position_;
                }
            }
            resume_ = 0;
            LocalScan(true);
        } else {
            std::vector<std::uint64_t> local;
            std::vector<std::pair<std::uint64_t, bool>> central;
            next_ = 0;
            position_ = 0;
            while (position_ < length_) {
                Report(position_);
                if (WholeLocalHeaderAt(position_)) {
                    const Bytes h = Record(position_, 30);
                    CFileHeader e = Fill(h, position_);
                    nameSkip_ = e.fileNameLength <= 500 ? e.fileNameLength : 0;
                    Lookback(position_);
                    Resolve(position_, e);
                    local.push_back(position_);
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
                    const auto values = CentralValues(h, position_);
                    central.emplace_back(values[2], values[3] == 1);
                    Jump(46 + zip::Read16(&h[28]));
                } else {
                    ++position_;
                }
            }
            const std::size_t found = local.size();
            for (auto [offset, wide] : central) {
                bool known = false;
                for (std::size_t i = 0; i < found; ++i) {
                    known = known || SamePosition(local[i], offset, wide);
                }
                for (std::size_t i = found; i < local.size(); ++i) known = known || local[i] == offset;
                const bool cut = offset < length_ && offset + 30 > length_;
                if (!known && !cut) local.push_back(offset);
            }
            for (auto offset : local) {
                out_.entries.emplace_back();
                EntryRead(offset, out_.entries.back(), false);
            }
        }
    }

private:
    bool Matches(std::uint64_t p, const zip::Signature& s) {
        if (p + 4 > length_) return false;
        std::array<std::uint8_t, 4> b{};
        storage_.Seek(static_cast<std::int64_t>(p), CBigFile::Origin::Begin);
        storage_.Read(b.data(), 4, true);
        return zip::Matches(b.data(), s);
    }

    Bytes Record(std::uint64_t p, std::size_t n) {
        Bytes b(n, 0);
        if (p < length_) {
            storage_.Seek(static_cast<std::int64_t>(p), CBigFile::Origin::Begin);
            storage_.Read(b.data(), n, true);
        }
        return b;
    }

    // The name at p, read with the extra field of length m after it.
    std::string Name(std::uint64_t p, std::size_t n, std::size_t m, std::uint16_t flag) {
        Bytes b(n + m, 0);
        std::size_t got = 0;
        if (p < length_) {
            storage_.Seek(static_cast<std::int64_t>(p), CBigFile::Origin::Begin);
            got = storage_.Read(b.data(), n + m, false);
        }
        const std::size_t name = std::min(n, got);
        return names_.Decode({b.data(), name}, flag, {b.data() + name, got - name});
    }

    void Report(std::uint64_t p, bool doneIsResume = false) {
        if (p >= next_) {
            next_ = p + 100;
            out_.reports.emplace_back(doneIsResume ? resume_ : p, length_);
        }
    }

    void Jump(std::uint64_t length) {
        position_ = zip::SaturatingAdd(position_, length);
        resume_ = position_;
    }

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
        return (wide ? local : local & 0xFFFFFFFF) == central;
    }

    // A header whose 30 fixed bytes are cut by the end of the file is no header.
    bool WholeLocalHeaderAt(std::uint64_t p) {
        return Matches(p, zip::kLocalHeaderSignature) && p + 30 <= length_;
    }

    // The streamed entry's own descriptor: searched position by position,
    // in the entry's own form first.
    void Resolve(std::uint64_t p, CFileHeader& e) {
        if (!(e.flag & 8) || e.compressedSize != 0) return;
        const std::uint64_t start = p + 30 + e.fileNameLength + e.extraFieldLength;
        for (const bool wide : {e.zip64, !e.zip64}) {
            const std::uint64_t size = wide ? 24 : 16;
            for (std::uint64_t d = start; d + size <= length_; ++d) {
                if (!Matches(d, zip::kDescriptorSignature)) continue;
                const Bytes b = Record(d, size);
                const std::uint64_t c = wide ? zip::Read64(&b[8]) : zip::Read32(&b[8]);
                if (c != d - start) continue;
                e.crc32 = zip::Read32(&b[4]);
                e.compressedSize = c;
                e.uncompressedSize = wide ? zip::Read64(&b[16]) : zip::Read32(&b[12]);
                return;
            }
        }
        e.sizesUnknown = true;
    }

    void EntryRead(std::uint64_t p, CFileHeader& e, bool matchNames) {
        e = Fill(Record(p, 30), p);
        if (e.fileNameLength > 500) {
            nameSkip_ = 0;
            Resolve(p, e);
            return;
        }
        nameSkip_ = e.fileNameLength;
        e.fileName = Name(p + 30, e.fileNameLength, e.extraFieldLength, e.flag);
        Lookback(p);
        Resolve(p, e);
        if (matchNames && nextRecord_ < records_.size()) {
            const CFileHeader& r = records_[nextRecord_++];
            if (SamePosition(e.localHeaderOffset, r.localHeaderOffset, r.zip64) &&
                r.compressedSize == e.compressedSize && r.fileNameLength == e.fileNameLength &&
                r.fileName != e.fileName) {
                e.fileName = r.fileName;
            }
        }
    }

    void LocalScan(bool keep) {
        next_ = 0;
        position_ = 0;
        while (position_ < length_) {
            Report(position_, true);
            if (WholeLocalHeaderAt(position_)) {
                CFileHeader scratch;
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
        const Bytes h = Record(p, 46);
        const std::uint16_t n = zip::Read16(&h[28]);
        if (n > 500) {
            nameSkip_ = 0;
        } else {
            nameSkip_ = n;
            CFileHeader r;
            r.fileName = Name(p + 46, n, zip::Read16(&h[30]), zip::Read16(&h[8]));
            Lookback(p);
            const auto values = CentralValues(h, p);
            r.compressedSize = values[1];
            r.fileNameLength = n;
            r.localHeaderOffset = values[2];
            r.zip64 = values[3] == 1;  // here: the offset is a 64-bit value
            records_.push_back(r);
        }
        Jump(46 + nameSkip_);
    }

    CZipStorage storage_;
    EntryNameDecoder names_;
    ScanOutcome& out_;
    std::uint64_t length_ = 0;
    std::uint64_t position_ = 0;
    std::uint64_t resume_ = 0;
    std::uint64_t next_ = 0;
    std::uint64_t nameSkip_ = 0;
    std::vector<CFileHeader> records_;
    std::size_t nextRecord_ = 0;
};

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
        RecoveryScan(reader, names, listener, out.entries).Run(mode);
    });
}

}  // namespace kelvaro::test
