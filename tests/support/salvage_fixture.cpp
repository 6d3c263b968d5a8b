/*
 * Supplies the salvage tests with text, an archive with a gap in its compressed data, and a check
 * of what was recovered from it.
 */
#include "tests/support/salvage_fixture.h"

#include <algorithm>
#include <random>

#include "tests/support/zip_writer.h"

namespace kelvaro::test {

// Words have 2 to 9 letters, and about one in twelve ends its line; the final cut may fall inside
// a word.
std::string WordLines(std::size_t size, std::uint32_t seed) {
    std::mt19937 random(seed);
    std::string text;
    while (text.size() < size) {
        for (std::size_t n = 2 + random() % 8; n > 0; --n) {
            text += static_cast<char>('a' + random() % 26);
        }
        text += random() % 12 == 0 ? '\n' : ' ';
    }
    text.resize(size);
    return text;
}

std::string ArchiveWithHole(const std::string& name, const std::string& content,
                            std::size_t length) {
    ZipWriter writer;
    writer.Add(name, content);
    std::string archive = writer.Build();
    const std::uint64_t data = writer.LastLayout().data[0];
    // Multiplying before dividing keeps the precision: data at 40 and a central offset of 1040 put
    // the hole at 40 + 700 = 740. The length must fit into the remaining three tenths, or the
    // zeros would run into the directory.
    const std::uint64_t at = data + (writer.LastLayout().central[0] - data) * 7 / 10;
    std::fill_n(archive.begin() + static_cast<std::ptrdiff_t>(at), length, '\0');
    return archive;
}

PlaceholderComparison CompareWithPlaceholders(std::string_view written, std::string_view original,
                                              char placeholder,
                                              std::span<const DamagedRange> damagedRanges) {
    // Ranges are half-open and count in output bytes, so outputEnd itself is already outside.
    const auto marked = [&](std::size_t at) {
        return std::ranges::any_of(damagedRanges, [&](const DamagedRange& range) {
            return at >= range.outputBegin && at < range.outputEnd;
        });
    };
    PlaceholderComparison comparison;
    for (std::size_t i = 0; i < written.size(); ++i) {
        // Tested first, so a placeholder is counted inside damaged ranges too and is never taken
        // for a wrong byte.
        if (written[i] == placeholder) {
            // A byte beyond the original's end counts as wrong unless a range covers it.
            ++comparison.placeholders;
        } else if ((i >= original.size() || written[i] != original[i]) && !marked(i)) {
            if (!comparison.firstWrong) comparison.firstWrong = i;
        }
    }
    return comparison;
}

}  // namespace kelvaro::test
