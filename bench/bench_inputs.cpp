#include "bench/bench_inputs.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iomanip>
#include <iostream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>

#include "bench/content_source.h"
#include "bench/method_archives.h"
#include "bench/zip_file_writer.h"

namespace kelvaro::bench {
namespace {

namespace fs = std::filesystem;
using FilePtr = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

constexpr std::uint64_t kGiB = 1024ULL * 1024 * 1024;

// (a): 200 entries cycling through a few distinct payloads keep generation to
// seconds while every entry still inflates real mixed data.
constexpr std::size_t kLargeEntries = 200;
constexpr std::size_t kLargePayloads = 16;
constexpr std::size_t kLargePayloadSize = 10 * 1024 * 1024;

// (b): a few small archives hidden in a disk-image-like carrier of random bytes.
constexpr std::uint64_t kCarrierSize = kGiB;
constexpr std::size_t kCarvedArchives = 5;
constexpr std::size_t kCarvedEntries = 20;

// (c): many small files in many folders; (d'): ten times as many, as in a
// photo library or a dataset.
constexpr std::size_t kSmallEntries = 100000;
constexpr std::size_t kMillionSmallEntries = 1000000;
constexpr std::size_t kSmallPerFolder = 100;
// (c)'s command line save may take this much memory at its peak, and (d')'s
// ten times as much: what every entry costs stays the same.
constexpr std::uint64_t kSmallEntriesPeak = 40'000'000;

using Layout = InputLayout;

FilePtr OpenForWriting(const fs::path& path) {
    FilePtr file(std::fopen(path.c_str(), "wb"), &std::fclose);
    if (!file) throw std::runtime_error("cannot create " + path.string());
    std::setvbuf(file.get(), nullptr, _IOFBF, 1 << 20);
    return file;
}

// "prefix" + value in width digits + "suffix", as names in real archives are numbered.
std::string NumberedName(const std::string& prefix, std::size_t value, int width,
                         const std::string& suffix) {
    std::ostringstream text;
    text << prefix << std::setw(width) << std::setfill('0') << value << suffix;
    return text.str();
}

Layout WriteLargeEntries(std::FILE* out) {
    ContentSource source(0xA11CE);
    std::vector<PackedEntry> payloads;
    for (std::size_t i = 0; i < kLargePayloads; ++i) {
        payloads.push_back(Pack(source.Mixed(kLargePayloadSize)));
    }
    ZipFileWriter writer(out);
    for (std::size_t i = 0; i < kLargeEntries; ++i) {
        writer.Add(NumberedName("media/part_", i, 3, ".dat"), payloads[i % kLargePayloads]);
    }
    writer.Finish();
    return {kLargeEntries, writer.LocalChainEnd()};
}

// Random bytes hold a stray header signature about once per 4 GiB; a stray
// one would turn the scan's work into something else on some seeds, so the
// carrier holds none.
void RemoveStraySignatures(std::span<std::uint8_t> bytes) {
    for (std::size_t i = 0; i + 3 < bytes.size(); ++i) {
        if (bytes[i] != 'P' || bytes[i + 1] != 'K') continue;
        const std::uint8_t third = bytes[i + 2];
        if (third >= 1 && third <= 7 && bytes[i + 3] == third + 1) bytes[i + 1] = 'k';
    }
}

void WriteRandomBytes(std::FILE* out, ContentSource& source, std::uint64_t count) {
    std::vector<std::uint8_t> chunk(4 << 20);
    while (count > 0) {
        const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(count, chunk.size()));
        const std::span<std::uint8_t> bytes(chunk.data(), n);
        source.FillRandom(bytes);
        RemoveStraySignatures(bytes);
        if (std::fwrite(bytes.data(), 1, n, out) != n) throw std::runtime_error("write failed");
        count -= n;
    }
}

Layout WriteCarrier(std::FILE* out) {
    ContentSource source(0xB0B);
    const std::uint64_t slot = kCarrierSize / kCarvedArchives;
    std::uint64_t position = 0;
    Layout layout;
    for (std::size_t a = 0; a < kCarvedArchives; ++a) {
        const std::uint64_t start = a * slot + source.Between(0, slot / 2);
        WriteRandomBytes(out, source, start - position);
        ZipFileWriter writer(out);
        for (std::size_t e = 0; e < kCarvedEntries; ++e) {
            const auto size = static_cast<std::size_t>(source.Between(4 << 10, 64 << 10));
            writer.Add(NumberedName(NumberedName("carved", a, 1, "/doc_"), e, 2, ".txt"),
                       Pack(source.Mixed(size)));
        }
        writer.Finish();
        layout.entries += kCarvedEntries;
        layout.localChainEnd = start + writer.LocalChainEnd();
        position = start + writer.Written();
    }
    WriteRandomBytes(out, source, kCarrierSize - position);
    return layout;
}

Layout WriteSmallEntries(std::FILE* out, std::size_t count) {
    ContentSource source(0xC0FFEE);
    ZipFileWriter writer(out);
    for (std::size_t i = 0; i < count; ++i) {
        const auto size = static_cast<std::size_t>(source.Between(100, 3000));
        writer.Add(NumberedName(NumberedName("d", i / kSmallPerFolder, 3, "/f"), i, 6, ".txt"),
                   Pack(source.Mixed(size)));
    }
    writer.Finish();
    return {count, writer.LocalChainEnd()};
}

// The layout sits beside the file so that a reused input needs no regeneration.
fs::path LayoutPath(const fs::path& path) {
    return fs::path(path) += ".layout";
}

bool ReadLayout(const fs::path& path, Layout& layout) {
    if (!fs::exists(path)) return false;
    std::ifstream in(LayoutPath(path));
    return static_cast<bool>(in >> layout.entries >> layout.localChainEnd);
}

BenchInput Prepare(const fs::path& folder, const std::string& label, const std::string& fileName,
                   bool intact, const std::function<Layout(std::FILE*)>& write,
                   bool sevenZipBaseline = false, double bsdtarGoal = 0,
                   std::uint64_t cliPeakGoal = 0, double repairedArchiveGoal = 0) {
    const fs::path path = folder / fileName;
    Layout layout;
    if (!ReadLayout(path, layout)) {
        std::cerr << "generating " << path.string() << " ..." << std::endl;
        const fs::path partial = fs::path(path) += ".partial";
        {
            FilePtr out = OpenForWriting(partial);
            layout = write(out.get());
            if (std::fflush(out.get()) != 0) throw std::runtime_error("write failed");
        }
        std::ofstream(LayoutPath(path)) << layout.entries << ' ' << layout.localChainEnd << '\n';
        fs::rename(partial, path);
    }
    return {label,  path,  fs::file_size(path), layout.entries, layout.localChainEnd, intact,
            sevenZipBaseline, bsdtarGoal, cliPeakGoal, repairedArchiveGoal};
}

}  // namespace

std::vector<BenchInput> PrepareInputs(const fs::path& dataFolder, const std::string& sevenZip,
                                      const std::string& only) {
    fs::create_directories(dataFolder);
    const auto wanted = [&only](const std::string& letter) {
        if (only.empty()) return true;
        std::istringstream letters(only);
        for (std::string wantedLetter; std::getline(letters, wantedLetter, ',');) {
            if (wantedLetter == letter) return true;
        }
        return false;
    };
    // The version in the names retires inputs of an older generator.
    std::vector<BenchInput> inputs;
    if (wanted("a")) {
        inputs.push_back(Prepare(dataFolder, "(a) 200 deflated entries", "a-200-deflated-v1.zip",
                                 true, WriteLargeEntries, false, 0.45, 0, 1.0));
    }
    if (wanted("b")) {
        inputs.push_back(Prepare(dataFolder, "(b) 5 archives in random bytes",
                                 "b-carved-in-random-v1.bin", false, WriteCarrier));
    }
    if (wanted("c")) {
        inputs.push_back(Prepare(
            dataFolder, "(c) 100,000 small entries", "c-100k-small-v1.zip", true,
            [](std::FILE* out) { return WriteSmallEntries(out, kSmallEntries); }, false, 0.4,
            kSmallEntriesPeak, 0.5));
    }
    if (wanted("d'")) {
        inputs.push_back(Prepare(
            dataFolder, "(d') 1,000,000 small entries", "d-1m-small-v1.zip", true,
            [](std::FILE* out) { return WriteSmallEntries(out, kMillionSmallEntries); }, false,
            0.4, 10 * kSmallEntriesPeak));
    }
    if (sevenZip.empty() || !wanted("d")) return inputs;
    // (d): the same content under each method beyond deflate, one archive
    // per method so that each is timed against 7-Zip's decoder of it.
    for (const char* method : {"Deflate64", "BZip2", "LZMA", "XZ"}) {
        const std::string name = method;
        inputs.push_back(Prepare(
            dataFolder, "(d) " + name + ", " + kMethodContentText, "d-" + name + "-v1.zip", false,
            [&](std::FILE* out) {
                return WriteSevenZipArchive(out, sevenZip, name,
                                            dataFolder / ("d-" + name + ".work"));
            },
            true));
    }
    inputs.push_back(Prepare(dataFolder, std::string("(d) Zstandard, ") + kMethodContentText,
                             "d-Zstandard-v1.zip", false, WriteZstdArchive, true));
    return inputs;
}

}  // namespace kelvaro::bench
