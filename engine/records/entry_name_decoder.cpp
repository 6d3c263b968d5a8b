/*
 * Names are decoded in two passes. Decode settles each name alone and hands back the raw bytes of
 * those it read in the legacy code page; ReadLegacyNames later pools these bytes to detect one
 * code page and decodes the names again from them. The decoder itself keeps its first code page
 * throughout.
 */
#include "engine/records/entry_name_decoder.h"

#include <zlib.h>

#include "engine/records/zip64_extra.h"
#include "engine/records/zip_format.h"
#include "platform/code_page_detector.h"

namespace kelvaro {
namespace {

std::span<const std::uint8_t> BytesOf(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

std::string KnownOrDefault(const std::string& codePage) {
    return platform::IsKnownCodePage(codePage) ? codePage : platform::kDefaultCodePage;
}

}  // namespace

EntryNameDecoder::EntryNameDecoder(const std::string& codePage)
    : detect_(codePage.empty()), legacy_(KnownOrDefault(codePage)) {}

DecodedName EntryNameDecoder::Decode(std::span<const std::uint8_t> bytes, std::uint16_t flag,
                                     std::span<const std::uint8_t> extra) const {
    const auto unicode = zip::FindExtraBlock(extra, zip::kUnicodePathExtraId);
    // The size test comes first: one version byte and a four-byte CRC-32 precede the name, which
    // starts at offset 5.
    if (unicode && unicode->size() >= 5 && (*unicode)[0] == 1 &&
        zip::Read32(unicode->data() + 1) == crc32_z(0, bytes.data(), bytes.size())) {
        return {platform::RepairUtf8(unicode->subspan(5)), {}};
    }
    std::string raw(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (platform::IsValidUtf8(bytes)) return {std::move(raw), {}};
    // Flagged names with invalid bytes are mended and return no legacy bytes, so the second pass
    // leaves them alone.
    if (flag & zip::kFlagUtf8Name) return {platform::RepairUtf8(bytes), {}};
    return {legacy_.ToUtf8(bytes), std::move(raw)};
}

std::string EntryNameDecoder::ReadLegacyNames(std::span<CFileHeader* const> entries) const {
    if (!detect_) return legacy_.CodePage();
    platform::NameCodePageDetector detector;
    for (const CFileHeader* entry : entries) {
        if (!entry->legacyName.empty()) detector.Add(BytesOf(entry->legacyName.str()));
    }
    const std::string codePage = detector.Detect();
    // Decode already read the names in this code page.
    if (codePage == legacy_.CodePage()) return codePage;
    const platform::CodePageDecoder decoder(codePage);
    for (CFileHeader* entry : entries) {
        if (!entry->legacyName.empty())
            entry->fileName = decoder.ToUtf8(BytesOf(entry->legacyName.str()));
    }
    return codePage;
}

}  // namespace kelvaro
