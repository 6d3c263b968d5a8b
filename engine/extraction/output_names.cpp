#include "engine/extraction/output_names.h"

#include <utility>

namespace kelvaro {

std::optional<OutputNames::Written> OutputNames::WrittenAt(
    const std::filesystem::path& path) const {
    const std::lock_guard lock(mutex_);
    const auto written = written_.find(path.native());
    if (written == written_.end()) return std::nullopt;
    return written->second;
}

void OutputNames::Record(const std::filesystem::path& path, Written entry) {
    const std::lock_guard lock(mutex_);
    written_.insert_or_assign(path.native(), std::move(entry));
}

}  // namespace kelvaro
