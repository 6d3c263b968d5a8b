/*
 * Makes reproducible text for salvage measurements and compresses bytes to headerless deflate
 * streams. A seeded ContentSource first supplies a vocabulary, then the numbers that pick words
 * and fill fields, and records are appended until the wanted size is reached. All draws come from
 * one sequence, so one draw more or fewer changes the text after it.
 */
#include "bench/salvage_inputs.h"

#include <zlib.h>

#include <stdexcept>

#include "bench/content_source.h"

namespace kelvaro::bench {

namespace {

// A word may come up twice; repeats are kept, so the list has exactly count entries.
std::vector<std::string> Vocabulary(ContentSource& random, std::size_t count) {
    std::vector<std::string> words;
    for (std::size_t i = 0; i < count; ++i) {
        std::string word;
        for (std::uint64_t n = random.Between(2, 10); n > 0; --n) {
            word += static_cast<char>('a' + random.Between(0, 25));
        }
        words.push_back(word);
    }
    return words;
}

}  // namespace

const char* ContentName(SalvageContent content) {
    switch (content) {
        case SalvageContent::Text:
            return "text";
        case SalvageContent::Csv:
            return "CSV";
        case SalvageContent::Log:
            return "log";
    }
    // Each enumerator returns above, so this serves only a value outside the enum.
    return "";
}

std::vector<std::uint8_t> MakeSalvageContent(SalvageContent content, std::size_t size,
                                             std::uint64_t seed) {
    ContentSource random(seed);
    const std::vector<std::string> words = Vocabulary(random, 5000);
    // Draws from the first among words, which must be 1 to 5000; word(40) therefore repeats far
    // more often than word(5000).
    const auto word = [&](std::size_t among) {
        return words[static_cast<std::size_t>(random.Between(0, among - 1))];
    };
    std::string out;
    for (std::uint64_t line = 0; out.size() < size; ++line) {
        switch (content) {
            case SalvageContent::Text:
                for (std::uint64_t n = random.Between(6, 20); n > 0; --n) out += word(5000) + ' ';
                out += random.Between(0, 4) == 0 ? ".\n\n" : ".\n";
                break;
            case SalvageContent::Csv:
                out += std::to_string(line) + ',' + word(5000) + ',' + word(40) + ',' +
                       std::to_string(random.Between(0, 99999)) + '.' +
                       std::to_string(random.Between(10, 99)) + ",2024-0" +
                       std::to_string(random.Between(1, 9)) + "-1" +
                       std::to_string(random.Between(0, 9)) + '\n';
                break;
            case SalvageContent::Log:
                out += "2024-03-14 1" + std::to_string(line / 36000 % 10) + ':' +
                       std::to_string(10 + line / 600 % 50) + ':' +
                       std::to_string(10 + random.Between(0, 49)) +
                       (random.Between(0, 9) == 0 ? " WARN  " : " INFO  ") + "[worker-" +
                       std::to_string(random.Between(1, 8)) + "] " + word(300) + ' ' + word(5000) +
                       " took " + std::to_string(random.Between(1, 5000)) + " ms\n";
                break;
        }
    }
    // The loop adds whole records until size is reached, so this cut can fall inside the last one.
    out.resize(size);
    return {out.begin(), out.end()};
}

std::vector<std::uint8_t> RawDeflateAt(const std::vector<std::uint8_t>& data, int level) {
    z_stream stream{};
    if (deflateInit2(&stream, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        throw std::runtime_error("deflateInit2 failed");
    }
    // The bound depends on the settings given to deflateInit2, so it is asked for afterwards; room
    // for the worst case lets a single Z_FINISH call complete.
    std::vector<std::uint8_t> out(deflateBound(&stream, static_cast<uLong>(data.size())));
    stream.next_in = const_cast<Bytef*>(data.data());
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

}  // namespace kelvaro::bench
