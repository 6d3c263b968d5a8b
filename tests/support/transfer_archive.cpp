/*
 * Builds one archive of generated entries on the first call and gives every caller that same
 * object, with the archive's bytes, record offsets and original contents side by side.
 */
#include "tests/support/transfer_archive.h"

#include "tests/support/salvage_fixture.h"

namespace kelvaro::test {

const TransferArchive& ThirtyMixedEntries() {
    static const TransferArchive archive = [] {
        TransferArchive made;
        ZipWriter writer;
        for (std::uint32_t i = 0; i < 30; ++i) {
            const std::size_t size = 4096 + i * 5000;
            std::string data;
            // The remainder picks the content: 0 and 1 LF text, 2 CR LF text, 3 and 4 noise.
            if (i % 5 == 2) {
                for (const char c : WordLines(size, i)) {
                    c == '\n' ? data.append("\r\n") : data.append(1, c);
                }
            } else {
                data = i % 5 < 2 ? WordLines(size, i) : RandomBytes(size, i);
            }
            writer.Add("entry" + std::to_string(i), data, i % 3 == 2 ? 0 : 8);
            // Add received its own copy, so data can be moved here.
            made.contents.push_back(std::move(data));
        }
        made.bytes = writer.Build();
        made.layout = writer.LastLayout();
        return made;
    }();
    return archive;
}

}  // namespace kelvaro::test
