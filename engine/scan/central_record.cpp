/*
 * Copies a record's fixed fields into a CFileHeader; namePosition, wideOffset and missingDisk are
 * not carried over, so a caller that still needs them, as for reading the name, must keep the
 * record itself.
 */
#include "engine/scan/central_record.h"

namespace kelvaro {

CFileHeader CentralRecord::Header() const {
    CFileHeader header;
    header.versionMadeBy = versionMadeBy;
    header.versionNeeded = versionNeeded;
    header.flag = flag;
    header.method = method;
    header.modTime = modTime;
    header.modDate = modDate;
    header.crc32 = crc32;
    header.fileNameLength = fileNameLength;
    header.extraFieldLength = extraFieldLength;
    header.externalAttributes = externalAttributes;
    header.compressedSize = compressedSize;
    header.uncompressedSize = uncompressedSize;
    header.localHeaderOffset = localHeaderOffset;
    return header;
}

}  // namespace kelvaro
