/*
 * Tests validity before the flag, so valid UTF-8 passes unchanged even when unflagged; flagged but
 * invalid bytes are repaired, not read as legacy text.
 */
#include "engine/entry_name_decoder.h"

#include "engine/zip_format.h"

namespace kelvaro {

std::string EntryNameDecoder::Decode(std::span<const std::uint8_t> bytes,
                                     std::uint16_t flag) const {
    if (platform::IsValidUtf8(bytes)) {
        return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
    }
    if (flag & zip::kFlagUtf8Name) return platform::RepairUtf8(bytes);
    return legacy_.ToUtf8(bytes);
}

}  // namespace kelvaro
