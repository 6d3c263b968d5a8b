#pragma once

#include <cstdint>
#include <filesystem>

#include "engine/extraction/zip_archive.h"

namespace kelvaro {

// Thrown by a worker's open progress listener to end the open on a stop request.
struct WorkerStopped {};

enum class OpenOutcome { Opened, Stopped, Failed };

// Opens the archive with the listener installed for the open alone. When the
// listener stops the open, or the engine or the file raises, the archive is
// closed again and the outcome says which.
OpenOutcome OpenWithProgress(CZipArchive& archive, const std::filesystem::path& path,
                             std::uint64_t signatureOffset, OpenProgressListener listener);

}  // namespace kelvaro
