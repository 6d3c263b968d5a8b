#pragma once

#include <cstdio>
#include <filesystem>
#include <string>

#include "bench/bench_inputs.h"

namespace kelvaro::bench {

// Case (d): the same mixed content (text and incompressible runs) in ten
// entries, compressed with one method per archive.
inline constexpr const char* kMethodContentText = "10 entries, 100 MiB";

// The content compressed by 7-Zip (program) with method, 7-Zip's name for it
// ("Deflate64", "BZip2", "LZMA", "XZ"), written to out. The content files and
// 7-Zip's archive go to workFolder, which is removed afterwards.
InputLayout WriteSevenZipArchive(std::FILE* out, const std::string& program,
                                 const std::string& method,
                                 const std::filesystem::path& workFolder);

// The content as Zstandard entries (method 93), which 7-Zip reads but does
// not write into ZIP archives.
InputLayout WriteZstdArchive(std::FILE* out);

}  // namespace kelvaro::bench
