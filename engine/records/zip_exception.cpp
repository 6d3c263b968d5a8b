/*
 * Maps zlib's and the engine's result codes to causes and throws them with a message built at
 * construction.
 */
#include "engine/records/zip_exception.h"

namespace kelvaro {

// message_ reads path_, declared before it and so already filled, because the parameter is moved
// from.
CZipException::CZipException(int cause, std::string path)
    : cause_(cause),
      path_(std::move(path)),
      message_("archive error " + std::to_string(cause) + " in '" + path_ + "'") {}

int CZipException::CauseFromCode(int code) noexcept {
    switch (code) {
        case 1: return streamEnd;
        case 2: return needDict;
        case -1: return errNo;
        case -2: return streamError;
        case -3: return dataError;
        case -4: return memError;
        case -5: return bufError;
        case -6: return versionError;
        case kBadArchiveCode: return badZipFile;
        default:
            // The rest of the engine's own range is reserved and never raised.
            if (code <= -102 && code >= -107) return badZipFile + (-101 - code);
            // Codes -102 to -107 gave 11 to 16 above; 0 and other unlisted codes end here.
            return generic;
    }
}

void CZipException::Throw(int code, const std::string& path) {
    throw CZipException(CauseFromCode(code), path);
}

}  // namespace kelvaro
