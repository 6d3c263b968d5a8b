#pragma once

#include <string>

#include "engine/storage/zip_storage.h"
#include "tests/support/temp_dir.h"

namespace kelvaro::test {

// A file of 200,000 bytes whose bytes differ from their neighbours', open in
// a storage: a read from a wrong offset never passes for the right one.
struct PatternedStorage {
    PatternedStorage() : content(200000, '\0') {
        for (std::size_t i = 0; i < content.size(); ++i) {
            content[i] = static_cast<char>(i * 7 % 251);
        }
        storage.Open(dir.Write("f.bin", content), 0, 1);
    }

    TempDir dir;
    std::string content;
    CZipStorage storage;
};

}  // namespace kelvaro::test
