#include "engine/records/entry_name_decoder.h"

#include <zlib.h>

#include "engine/records/zip64_extra.h"
#include "engine/records/zip_format.h"

namespace kelvaro {

std::string EntryNameDecoder::Decode(std::span<const std::uint8_t> bytes, std::uint16_t flag,
                                     std::span<const std::uint8_t> extra) const {
    const auto unicode = zip::FindExtraBlock(extra, zip::kUnicodePathExtraId);
    if (unicode && unicode->size() >= 5 && (*unicode)[0] == 1 &&
        zip::Read32(unicode->data() + 1) == crc32_z(0, bytes.data(), bytes.size())) {
        return platform::RepairUtf8(unicode->subspan(5));
    }
    if (platform::IsValidUtf8(bytes)) {
        return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
    }
    if (flag & zip::kFlagUtf8Name) return platform::RepairUtf8(bytes);
    return legacy_.ToUtf8(bytes);
}

}  // namespace kelvaro
