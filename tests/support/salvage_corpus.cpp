/*
 * Produces test content from a seeded generator, has an encoder compress it, and damages or
 * plainly decodes the result. zlib runs in the process; the other encoders run through the shell
 * on files in a temporary folder, and the raw deflate data is then cut out of their ZIP or gzip
 * container. Within one content, the vocabulary and the lines or records draw from the same
 * generator, so adding, removing or moving a draw changes everything generated after it.
 */
#include "tests/support/salvage_corpus.h"

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <stdexcept>

#include "tests/support/seven_zip.h"
#include "tests/support/temp_dir.h"

namespace kelvaro::test {

namespace {

// Words have 2 to 10 letters, and nothing prevents the same word from coming up twice.
std::vector<std::string> Vocabulary(std::mt19937& random, std::size_t count) {
    std::vector<std::string> words;
    for (std::size_t i = 0; i < count; ++i) {
        std::string word;
        for (std::size_t n = 2 + random() % 9; n > 0; --n) {
            word += static_cast<char>('a' + random() % 26);
        }
        words.push_back(word);
    }
    return words;
}

// Records of a made-up binary format: counters, measurements as floats, flags
// that are mostly zero, and now and then a name.
void AppendRecord(std::string& out, std::mt19937& random, std::uint64_t index,
                  const std::vector<std::string>& words) {
    // Writes the low byte first whatever the byte order of the host.
    const auto put = [&](std::uint64_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xff);
    };
    put(index, 4);
    const float measurement = static_cast<float>(random() % 100000) / 100.0f;
    std::uint32_t bits = 0;
    static_assert(sizeof bits == sizeof measurement);
    // Copying the bytes reads the float's representation without breaking the aliasing rules.
    std::memcpy(&bits, &measurement, sizeof bits);
    put(bits, 4);
    put(random() % 7 == 0 ? random() : 0, 4);
    // A record is 12 bytes, plus a NUL-terminated name in about one of four. Names come from the
    // first 200 words, so they recur, and words must hold at least that many.
    if (random() % 4 == 0) out += words[random() % 200] + '\0';
}

// The output is read only once the command has exited with 0; any other status throws with the
// command in the message.
std::string RunAndRead(const std::string& command, const std::filesystem::path& output) {
    if (std::system(command.c_str()) != 0) throw std::runtime_error("failed: " + command);
    return ReadFile(output);
}

// Starts at the highest byte and shifts down: the bytes 34 12 give 0x12, then 0x1234. Reading past
// the end throws through at().
std::uint32_t Le(const std::string& bytes, std::size_t at, int size) {
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i) {
        value = value << 8 | static_cast<std::uint8_t>(bytes.at(at + static_cast<std::size_t>(i)));
    }
    return value;
}

Bytes DataOfOnlyEntry(const std::string& archive) {
    const EntryData data = OnlyEntryData(archive);
    return Bytes(archive.begin() + static_cast<std::ptrdiff_t>(data.offset),
                 archive.begin() + static_cast<std::ptrdiff_t>(data.offset + data.size));
}

// The exit status of the shell's own lookup is the answer; the program itself is not started.
bool OnPath(const char* program) {
    return std::system((std::string("command -v ") + program + " > /dev/null").c_str()) == 0;
}

}  // namespace

const char* ContentName(CorpusContent content) {
    switch (content) {
        case CorpusContent::Text:
            return "text";
        case CorpusContent::Csv:
            return "CSV";
        case CorpusContent::Log:
            return "log";
        case CorpusContent::Binary:
            return "binary";
    }
    return "";
}

Bytes MakeCorpusContent(CorpusContent content, std::size_t size, std::uint32_t seed) {
    std::mt19937 random(seed);
    // Drawn before anything else, so one seed gives the same words to all kinds of content.
    const std::vector<std::string> words = Vocabulary(random, 5000);
    // A smaller bound picks from the front of the list only: word(40) repeats often and gives the
    // encoder matches, while word(5000) ranges over the whole list.
    const auto word = [&](std::size_t among) { return words[random() % among]; };
    std::string out;
    for (std::uint64_t line = 0; out.size() < size; ++line) {
        switch (content) {
            case CorpusContent::Text:
                for (std::size_t n = 6 + random() % 15; n > 0; --n) out += word(5000) + ' ';
                out += random() % 5 == 0 ? ".\n\n" : ".\n";
                break;
            case CorpusContent::Csv:
                // The 10 added to the decimals and the fixed 1 before the day digit keep both at
                // two digits, with days from 10 to 19.
                out += std::to_string(line) + ',' + word(5000) + ',' + word(40) + ',' +
                       std::to_string(random() % 100000) + '.' +
                       std::to_string(10 + random() % 90) + ",2024-0" +
                       std::to_string(1 + random() % 9) + "-1" + std::to_string(random() % 10) +
                       '\n';
                break;
            case CorpusContent::Log:
                out += "2024-03-14 1" + std::to_string(line / 36000 % 10) + ':' +
                       std::to_string(10 + line / 600 % 50) + ':' +
                       std::to_string(10 + random() % 50) +
                       (random() % 10 == 0 ? " WARN  " : " INFO  ") + "[worker-" +
                       std::to_string(1 + random() % 8) + "] " + word(300) + ' ' + word(5000) +
                       " took " + std::to_string(1 + random() % 5000) + " ms\n";
                break;
            case CorpusContent::Binary:
                AppendRecord(out, random, line, words);
                break;
        }
    }
    // The loop stops at or past size, so the last line or record may be cut in the middle.
    out.resize(size);
    // Only the binary records can contain this byte, in a counter, a float or a flag. Replacing it
    // keeps the placeholder distinguishable from real content.
    for (char& c : out) {
        if (c == '?') c = '>';
    }
    return {out.begin(), out.end()};
}

const char* EncoderName(Encoder encoder) {
    switch (encoder) {
        case Encoder::Zlib:
            return "zlib";
        case Encoder::InfoZip:
            return "zip";
        case Encoder::Gzip:
            return "gzip";
        case Encoder::SevenZip:
            return "7-Zip";
    }
    return "";
}

bool EncoderAvailable(Encoder encoder) {
    switch (encoder) {
        case Encoder::Zlib:
            return true;
        case Encoder::InfoZip:
            return OnPath("zip");
        case Encoder::Gzip:
            return OnPath("gzip");
        case Encoder::SevenZip:
            // Accepts the same two names that SevenZipProgram looks for.
            return OnPath("7zz") || OnPath("7z");
    }
    return false;
}

// Each branch returns bare deflate data without container bytes, so the results of different
// encoders can be damaged and decoded alike.
Bytes DeflateWith(Encoder encoder, const Bytes& data, int level) {
    const std::string_view content(reinterpret_cast<const char*>(data.data()), data.size());
    if (encoder == Encoder::SevenZip) {
        const std::string archive = SevenZipArchive({{"data", std::string(content)}}, "Deflate",
                                                    "-mx=" + std::to_string(level));
        return DataOfOnlyEntry(archive);
    }
    if (encoder == Encoder::Zlib) {
        z_stream stream{};
        if (deflateInit2(&stream, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
            throw std::runtime_error("deflateInit2 failed");
        }
        // With a buffer of deflateBound's size, the single Z_FINISH call below can complete the
        // stream, so no loop is needed.
        Bytes out(deflateBound(&stream, static_cast<uLong>(data.size())));
        stream.next_in = const_cast<Bytef*>(data.data());
        stream.avail_in = static_cast<uInt>(data.size());
        stream.next_out = out.data();
        stream.avail_out = static_cast<uInt>(out.size());
        deflate(&stream, Z_FINISH);
        out.resize(stream.total_out);
        deflateEnd(&stream);
        return out;
    }
    TempDir dir;
    const std::filesystem::path input = dir.Write("data", content);
    const std::string flag = " -" + std::to_string(level) + " ";
    if (encoder == Encoder::InfoZip) {
        const std::filesystem::path archive = dir / "out.zip";
        // Changing into the folder first makes the entry's name plain "data" and lets the archive
        // be named relative to it.
        return DataOfOnlyEntry(RunAndRead(
            "cd '" + dir.Path().string() + "' && zip -q -X" + flag + "out.zip data", archive));
    }
    // gzip -n writes a header of 10 bytes and a trailer of 8 around the data.
    const std::filesystem::path packed = dir / "data.gz";
    // Without -n gzip would store the input's name in the header, which would then be longer than
    // the 10 bytes cut off below.
    const std::string gz = RunAndRead(
        "gzip -n -c" + flag + "'" + input.string() + "' > '" + packed.string() + "'", packed);
    return Bytes(gz.begin() + 10, gz.end() - 8);
}

// Goes from the 22-byte end record to the central header and from there to the local one. The size
// comes from the central header, but the name and extra lengths come from the local one, whose
// extra field may differ. A local header at 0 with the name "data" and no extra field puts the
// data at 30 + 4 = 34.
EntryData OnlyEntryData(const std::string& archive) {
    const std::size_t end = archive.size() - 22;
    const std::size_t central = Le(archive, end + 16, 4);
    const std::size_t local = Le(archive, central + 42, 4);
    return {local + 30 + Le(archive, local + 26, 2) + Le(archive, local + 28, 2),
            Le(archive, central + 20, 4)};
}

const char* DamageName(DamageKind kind) {
    switch (kind) {
        case DamageKind::Zeros:
            return "zeros";
        case DamageKind::RandomBytes:
            return "random bytes";
        case DamageKind::BitFlips:
            return "bit flips";
    }
    return "";
}

void ApplyDamage(Bytes& data, const Damage& damage) {
    std::mt19937 random(damage.seed);
    // Clips the stretch to the data, so damage that starts at or past the end changes nothing.
    const std::size_t end = std::min(data.size(), damage.offset + damage.length);
    switch (damage.kind) {
        case DamageKind::Zeros:
            for (std::size_t i = damage.offset; i < end; ++i) data[i] = 0;
            break;
        case DamageKind::RandomBytes:
            for (std::size_t i = damage.offset; i < end; ++i) {
                data[i] = static_cast<std::uint8_t>(random());
            }
            break;
        case DamageKind::BitFlips:
            // The generator gives 1 to 8 rounds, each flipping one bit. The check on end also
            // keeps an empty stretch from causing a modulo by zero below.
            for (std::uint32_t n = 1 + random() % 8; n > 0 && end > damage.offset; --n) {
                const std::size_t at = damage.offset + random() % (end - damage.offset);
                data[at] ^= static_cast<std::uint8_t>(1u << (random() % 8));
            }
            break;
    }
}

Bytes PlainDecode(const Bytes& compressed, std::size_t limit) {
    z_stream stream{};
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) throw std::runtime_error("inflateInit2 failed");
    Bytes out(limit);
    stream.next_in = const_cast<Bytef*>(compressed.data());
    stream.avail_in = static_cast<uInt>(compressed.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    // The result is not checked because an error is an expected outcome here: total_out tells how
    // much came out before the error, the end of the stream or the full buffer.
    inflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    inflateEnd(&stream);
    return out;
}

}  // namespace kelvaro::test
