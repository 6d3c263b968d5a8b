#include "engine/extraction/output_names.h"

namespace kelvaro {

bool OutputNames::WrittenFor(const std::filesystem::path& path,
                             const std::string& entryName) const {
    const std::lock_guard lock(mutex_);
    const auto written = names_.find(path.native());
    return written != names_.end() && written->second == entryName;
}

void OutputNames::Record(const std::filesystem::path& path, const std::string& entryName) {
    const std::lock_guard lock(mutex_);
    names_.insert_or_assign(path.native(), entryName);
}

}  // namespace kelvaro
