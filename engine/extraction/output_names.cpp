#include "engine/extraction/output_names.h"

#include <functional>
#include <string_view>

namespace kelvaro {

std::uint64_t OutputNames::Key(const std::filesystem::path& path) {
    return std::hash<std::string_view>{}(path.native());
}

std::optional<std::size_t> OutputNames::WrittenAt(const std::filesystem::path& path) const {
    const std::uint64_t key = Key(path);
    const std::lock_guard lock(mutex_);
    const auto written = written_.find(key);
    if (written == written_.end()) return std::nullopt;
    return written->second;
}

void OutputNames::Record(const std::filesystem::path& path, std::size_t index) {
    const std::uint64_t key = Key(path);
    const std::lock_guard lock(mutex_);
    written_.insert_or_assign(key, index);
}

}  // namespace kelvaro
