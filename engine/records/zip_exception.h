#pragma once

#include <exception>
#include <string>

namespace kelvaro {

// The engine's error: a record that cannot be read in full, an entry it cannot
// extract, or a decompressor that cannot start. Damaged data is not an error.
class CZipException : public std::exception {
public:
    enum Cause {
        generic = 1,
        streamEnd = 2,
        needDict = 3,
        errNo = 4,
        streamError = 5,
        dataError = 6,
        memError = 7,
        bufError = 8,
        versionError = 9,
        badZipFile = 10,
    };

    // The engine's own code for a damaged record; zlib's codes are the others.
    static constexpr int kBadArchiveCode = -101;

    CZipException(int cause, std::string path);

    // Raises the cause that belongs to an internal result code.
    [[noreturn]] static void Throw(int code, const std::string& path);
    static int CauseFromCode(int code) noexcept;

    int Cause() const noexcept { return cause_; }
    const std::string& Path() const noexcept { return path_; }
    const char* what() const noexcept override { return message_.c_str(); }

private:
    int cause_;
    std::string path_;
    std::string message_;
};

}  // namespace kelvaro
