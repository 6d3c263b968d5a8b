/*
 * Holds the two loops the fuzz targets share: one runs a callback over the input opened as an
 * archive in each repair mode, the other feeds the input to a single decoder. Both work within
 * fixed bounds or a scratch folder of the process, and the archive file there is overwritten by
 * each new input.
 */
#include "tests/fuzz/fuzz_opening.h"

#include <unistd.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "engine/decoders/entry_decoder.h"
#include "platform/file.h"

namespace kelvaro::test {

namespace fs = std::filesystem;

namespace {

// Enough to reach every decoder's memory limit and most of its paths, little
// enough to keep a fuzzing run's memory and time per input small.
constexpr std::uint64_t kDecoderMemory = std::uint64_t{256} << 20;
constexpr std::size_t kMaxOutput = std::size_t{16} << 20;
// Needed beside the output cap, since with one byte of room per call 16 MiB would take millions of
// calls.
constexpr int kMaxCalls = 1 << 16;

}  // namespace

const fs::path& FuzzScratchFolder() {
    static const fs::path folder = [] {
        const fs::path path =
            fs::temp_directory_path() / ("kelvaro-fuzz-" + std::to_string(::getpid()));
        fs::create_directories(path);
        return path;
    }();
    return folder;
}

void ForEachOpening(std::span<const std::uint8_t> bytes,
                    const std::function<void(CZipArchive&, RepairMode, const fs::path&)>& use) {
    const fs::path archivePath = FuzzScratchFolder() / "input.zip";
    const fs::path output = FuzzScratchFolder() / "out";
    // The file object is a temporary, gone at the end of this statement and before the archive is
    // opened.
    platform::File::CreateForWriting(archivePath).Write(bytes.data(), bytes.size());

    for (RepairMode mode : {RepairMode::Quick, RepairMode::Advance}) {
        SetRepairMode(mode);
        // Cleared for each pass, so that what an earlier opening noted cannot steer this one.
        ClearDescriptorSeen();
        CZipArchive archive;
        try {
            archive.OpenArchive(archivePath, 0, 1, 0);
        } catch (const CZipException&) {
        }
        // Called even after a failed open, so a callback must cope with an archive of no entries.
        use(archive, mode, output);
        // Closed before its output is removed, and the folder is then absent for the next mode.
        archive.CloseArchive(true);
        std::error_code ignored;
        fs::remove_all(output, ignored);
    }
}

void DecodeAsMethod(std::span<const std::uint8_t> bytes, std::uint8_t choice,
                    std::uint16_t method, std::uint16_t flag) {
    // One number sets three things by its remainders. For 15, odd, the pieces are 15 / 2 + 1 = 8
    // bytes; as a multiple of 3 it leaves one byte of output room; as a multiple of 5 it withholds
    // the size.
    const std::size_t piece = choice % 2 == 0 ? 16384 : std::size_t{choice} / 2 + 1;
    std::vector<std::uint8_t> output(choice % 3 == 0 ? 1 : 4093);
    // An entry of unknown size ends only where its stream says it does.
    const std::optional<std::uint64_t> size =
        choice % 5 == 0 ? std::nullopt : std::optional<std::uint64_t>(bytes.size());
    auto decoder = MakeEntryDecoder(method, flag, {kDecoderMemory}, size);
    std::size_t used = 0, produced = 0;
    for (int call = 0; call < kMaxCalls && produced < kMaxOutput; ++call) {
        const std::size_t offered = std::min(piece, bytes.size() - used);
        const DecodeStep step = decoder->Decode(bytes.subspan(used, offered), output);
        used += step.consumed;
        produced += step.produced;
        if (step.status != DecodeStep::Status::Progress) break;
        // Without this, a stalled decoder would be asked the same thing until the calls run out.
        if (step.consumed == 0 && step.produced == 0) break;
    }
}

}  // namespace kelvaro::test
