/*
 * Defines fuzz targets that differ in what they do with an opened archive or a decoder. The
 * archive ones pass a callback to ForEachOpening, which owns the file, the repair modes and the
 * cleanup, while the decoder ones choose from a shared method table and leave the feeding to
 * DecodeAsMethod.
 */
#include <array>
#include <filesystem>

#include "engine/extraction/run_ahead_extraction.h"
#include "engine/records/zip_format.h"
#include "platform/file.h"
#include "tests/fuzz/fuzz_opening.h"
#include "tests/fuzz/fuzz_targets.h"

namespace kelvaro::test {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kBufferSize = 65535;

struct Method {
    std::uint16_t method, flag;
};
// LZMA stands here twice, with and without its end marker flag, which makes eight choices.
constexpr std::array kMethods{
    Method{zip::kMethodStored, 0},  Method{zip::kMethodDeflated, 0},
    Method{zip::kMethodDeflate64, 0}, Method{zip::kMethodBzip2, 0},
    Method{zip::kMethodLzma, 0},    Method{zip::kMethodLzma, zip::kFlagLzmaEndMarker},
    Method{zip::kMethodZstd, 0},    Method{zip::kMethodXz, 0}};

void ExtractEveryEntry(CZipArchive& archive, const fs::path& output) {
    for (std::size_t i = 0; i < archive.EntryCount(); ++i) {
        CFileHeader entry;
        archive.GetEntryInfo(i, entry);
        try {
            archive.ExtractEntry(i, output, kBufferSize);
        } catch (const CZipException&) {
        } catch (const platform::FileError&) {
        }
    }
}

}  // namespace

void FuzzArchive(std::span<const std::uint8_t> bytes) {
    ForEachOpening(bytes, [](CZipArchive& archive, RepairMode, const fs::path& output) {
        ExtractEveryEntry(archive, output);
    });
    // Opening copes with no bytes, but the choice below needs a first one.
    if (bytes.empty()) return;
    for (const Method m : kMethods) DecodeAsMethod(bytes, bytes[0], m.method, m.flag);
}

void FuzzSalvage(std::span<const std::uint8_t> bytes) {
    ForEachOpening(bytes, [](CZipArchive& archive, RepairMode, const fs::path& output) {
        // Set after opening and before the first extraction, on an archive that lives for one
        // pass.
        archive.SetSalvage(true);
        ExtractEveryEntry(archive, output);
    });
}

void FuzzRunAhead(std::span<const std::uint8_t> bytes) {
    ForEachOpening(bytes, [](CZipArchive& archive, RepairMode, const fs::path& output) {
        // Local to the callback, so it is destroyed before ForEachOpening closes the archive it
        // works on.
        RunAheadExtraction extraction(archive, output, kBufferSize, 1);
        for (std::size_t i = 0; i < archive.EntryCount(); ++i) extraction.Extract(i);
    });
}

void FuzzDecoder(std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) return;
    // The remainder picks the method and the quotient the sizes: 13 gives 13 % 8 = 5, LZMA with
    // end marker, and 13 / 8 = 1 as the choice.
    const Method m = kMethods[bytes[0] % kMethods.size()];
    DecodeAsMethod(bytes.subspan(1), static_cast<std::uint8_t>(bytes[0] / kMethods.size()),
                   m.method, m.flag);
}

}  // namespace kelvaro::test
