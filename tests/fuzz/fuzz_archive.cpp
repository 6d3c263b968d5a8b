/*
 * Turns one fuzz input into two kinds of work. It is first written to disk and opened as an
 * archive once per repair mode, with extraction into a folder that is wiped between passes. The
 * same bytes then go straight to the decoders, which bypasses the archive parsing that would
 * reject most inputs. Caps on output and calls bound the decoding.
 */
#include "tests/fuzz/fuzz_archive.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/decoders/entry_decoder.h"
#include "engine/extraction/zip_archive.h"
#include "engine/records/zip_format.h"
#include "platform/file.h"

namespace kelvaro::test {
namespace {

namespace fs = std::filesystem;

// The folder is made on the first call and kept for the process; the process id in its name keeps
// parallel jobs apart.
const fs::path& ScratchFolder() {
    static const fs::path folder = [] {
        const fs::path path =
            fs::temp_directory_path() / ("kelvaro-fuzz-" + std::to_string(::getpid()));
        fs::create_directories(path);
        return path;
    }();
    return folder;
}

// Enough to reach every decoder's memory limit and most of its paths, little
// enough to keep a fuzzing run's memory and time per input small.
constexpr std::uint64_t kDecoderMemory = std::uint64_t{256} << 20;
constexpr std::size_t kMaxOutput = std::size_t{16} << 20;
// Output room may be a single byte, and then this cap stops the loop at 65536 bytes, long before
// kMaxOutput does.
constexpr int kMaxCalls = 1 << 16;

// The bytes as one entry's data, in pieces whose sizes the first byte picks
// (from one byte to the extraction's 16 KiB reads), with odd room for output.
void DecodeWithEveryMethod(std::span<const std::uint8_t> bytes) {
    // The first byte is read below to pick the sizes, so there must be one.
    if (bytes.empty()) return;
    // Even values give 16384; odd ones give 1 to 128, as 1 / 2 + 1 = 1 and 255 / 2 + 1 = 128.
    const std::size_t piece = bytes[0] % 2 == 0 ? 16384 : std::size_t{bytes[0]} / 2 + 1;
    std::vector<std::uint8_t> output(bytes[0] % 3 == 0 ? 1 : 4093);
    struct Method {
        std::uint16_t method, flag;
    };
    for (const Method m :
         {Method{zip::kMethodStored, 0}, Method{zip::kMethodDeflated, 0},
          Method{zip::kMethodDeflate64, 0}, Method{zip::kMethodBzip2, 0},
          Method{zip::kMethodLzma, 0}, Method{zip::kMethodLzma, zip::kFlagLzmaEndMarker},
          Method{zip::kMethodZstd, 0}, Method{zip::kMethodXz, 0}}) {
        auto decoder = MakeEntryDecoder(m.method, m.flag, {kDecoderMemory}, bytes.size());
        std::size_t used = 0, produced = 0;
        for (int call = 0; call < kMaxCalls && produced < kMaxOutput; ++call) {
            // Once the input is used up this is 0, and the decoder is still called so that it can
            // hand out what it holds.
            const std::size_t offered = std::min(piece, bytes.size() - used);
            const DecodeStep step = decoder->Decode(bytes.subspan(used, offered), output);
            used += step.consumed;
            produced += step.produced;
            if (step.status != DecodeStep::Status::Progress) break;
            // A call that neither takes nor gives anything would repeat unchanged up to the call
            // cap.
            if (step.consumed == 0 && step.produced == 0) break;
        }
    }
}

}  // namespace

void FuzzArchive(std::span<const std::uint8_t> bytes) {
    const fs::path archivePath = ScratchFolder() / "input.zip";
    const fs::path output = ScratchFolder() / "out";
    platform::File::CreateForWriting(archivePath).Write(bytes.data(), bytes.size());

    for (RepairMode mode : {RepairMode::Quick, RepairMode::Advance}) {
        // Mode and descriptor state are set through free functions, not on the archive, so both
        // are put in place before each opening.
        SetRepairMode(mode);
        ClearDescriptorSeen();
        CZipArchive archive;
        try {
            archive.OpenArchive(archivePath, 0, 1, 0);
        } catch (const CZipException&) {
        }
        for (std::size_t i = 0; i < archive.EntryCount(); ++i) {
            CFileHeader entry;
            archive.GetEntryInfo(i, entry);
            // Caught per entry, so that one bad entry does not keep the later ones from being
            // tried.
            try {
                archive.ExtractEntry(i, output, 65535);
            } catch (const CZipException&) {
            } catch (const platform::FileError&) {
            }
        }
        archive.CloseArchive(true);
        // With an error code, a failed removal does not throw out of the target.
        std::error_code ignored;
        fs::remove_all(output, ignored);
    }
    DecodeWithEveryMethod(bytes);
}

}  // namespace kelvaro::test
