/*
 * Builds ZIP archives that hold identical content under different compression methods, so that
 * their timings can be compared. ForEachEntry produces the names and bytes for both writers.
 * WriteSevenZipArchive puts them on disk, lets 7-Zip pack them and copies the archive to out,
 * while WriteZstdArchive packs them in memory and writes entries directly. Both report the entry
 * count and where the local entries end.
 */
#include "bench/method_archives.h"

#include <fstream>
#include <iomanip>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "bench/baselines.h"
#include "bench/content_source.h"
#include "bench/zip_file_writer.h"

namespace kelvaro::bench {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kEntries = 10;
constexpr std::size_t kEntrySize = 10 * 1024 * 1024;
constexpr std::uint16_t kMethodZstd = 93;
// The end record of an archive without comment: 22 bytes, the central
// directory's offset at 16.
constexpr std::size_t kEndRecordSize = 22;
constexpr std::size_t kCentralOffsetField = 16;

std::string EntryName(std::size_t index) {
    std::ostringstream name;
    name << "part_" << std::setw(2) << std::setfill('0') << index << ".dat";
    return name.str();
}

// Every archive of the case holds the same bytes, made entry by entry.
template <typename Use>
void ForEachEntry(Use&& use) {
    // The fixed seed restarts the sequence on every call, which is what makes the archives'
    // contents equal. Entries are generated one at a time, so a single 10 MiB block is needed at
    // once.
    ContentSource source(0xD0D0);
    for (std::size_t i = 0; i < kEntries; ++i) use(EntryName(i), source.Mixed(kEntrySize));
}

// Reads a little-endian number from its highest byte down: 78 56 34 12 becomes 0x12345678. The
// cast to an unsigned byte stops values from 0x80 up being sign-extended into the higher bits.
std::uint32_t Read32(const std::vector<char>& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | static_cast<std::uint8_t>(bytes[at + static_cast<std::size_t>(i)]);
    return value;
}

}  // namespace

InputLayout WriteSevenZipArchive(std::FILE* out, const std::string& program,
                                 const std::string& method, const fs::path& workFolder) {
    // 7-Zip runs inside the folder: the archive's path must not be relative.
    const fs::path work = fs::absolute(workFolder);
    // Clears what an interrupted run may have left, since 7-Zip's "a" command would add to an
    // existing archive.zip.
    fs::remove_all(work);
    fs::create_directories(work);
    std::string names;
    ForEachEntry([&](const std::string& name, const std::vector<std::uint8_t>& content) {
        // The temporary stream closes at the end of this statement, so each file is complete
        // before 7-Zip starts.
        std::ofstream(work / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(content.data()),
                   static_cast<std::streamsize>(content.size()));
        names += " " + name;
    });
    const fs::path archive = work / "archive.zip";
    RunCommand("cd " + ShellQuoted(work) + " && " + ShellQuoted(program) + " a -tzip -bd -y -mm=" +
               method + " " + ShellQuoted(archive) + names + " >/dev/null");
    std::ifstream in(archive, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
    fs::remove_all(work);
    // The size test also protects the subtraction below, which would wrap around for a shorter
    // file.
    if (bytes.size() < kEndRecordSize ||
        std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size())
        throw std::runtime_error("7-Zip's " + method + " archive could not be copied");
    // The central directory starts where the local entries end. In a 1000-byte archive its offset
    // is read at 1000 - 22 + 16 = 994.
    return {kEntries, Read32(bytes, bytes.size() - kEndRecordSize + kCentralOffsetField)};
}

InputLayout WriteZstdArchive(std::FILE* out) {
    ZipFileWriter writer(out);
    ForEachEntry([&](const std::string& name, const std::vector<std::uint8_t>& content) {
        writer.Add(name, Pack(content, kMethodZstd));
    });
    writer.Finish();
    return {kEntries, writer.LocalChainEnd()};
}

}  // namespace kelvaro::bench
