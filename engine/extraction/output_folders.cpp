#include "engine/extraction/output_folders.h"

#include <algorithm>

#include "engine/records/entry_path.h"
#include "platform/filesystem.h"

namespace kelvaro {

namespace {

// An eighth of what the process may hold open: the archive being read, the
// file being written, the other thread's folders and the program's own
// descriptors keep the rest.
std::size_t FoldersToKeep() {
    constexpr std::uint64_t kFewest = 16;
    constexpr std::uint64_t kMost = 4096;
    return static_cast<std::size_t>(std::clamp(platform::OpenFileLimit() / 8, kFewest, kMost));
}

}  // namespace

const platform::Folder& OutputFolders::Get(const std::filesystem::path& destination,
                                           const std::filesystem::path& relative,
                                           const GivesWay& givesWay) {
    if (!root_ || destination != destination_) {
        Clear();
        ForceDirectory(destination);
        root_ = platform::Folder::Open(destination);
        destination_ = destination;
    }
    std::filesystem::path normal = relative.lexically_normal();
    // A folder entry's name ends with its separator.
    if (!normal.empty() && !normal.has_filename()) normal = normal.parent_path();
    return Beneath(normal, givesWay);
}

const platform::Folder& OutputFolders::Beneath(const std::filesystem::path& relative,
                                               const GivesWay& givesWay) {
    if (relative.empty() || relative == ".") return *root_;
    const auto found = kept_.find(relative.native());
    if (found != kept_.end()) {
        found->second.lastUse = ++uses_;
        return found->second.folder;
    }
    // Node-based: a folder handed out stays where it is while others are added.
    const platform::Folder& parent = Beneath(relative.parent_path(), givesWay);
    const std::string name = relative.filename().string();
    platform::Folder folder;
    try {
        folder = parent.MakeChild(name);
    } catch (const platform::FileError&) {
        if (!givesWay || !givesWay(destination_ / relative) || !parent.RemoveEmptyFile(name)) throw;
        folder = parent.MakeChild(name);
    }
    MakeRoom();
    return kept_.emplace(relative.native(), Kept{std::move(folder), ++uses_}).first->second.folder;
}

void OutputFolders::MakeRoom() {
    if (kept_.size() < FoldersToKeep()) return;
    // Only on a miss with every place taken: a scan is cheaper than the
    // system calls that brought the folder in.
    const auto oldest = std::min_element(
        kept_.begin(), kept_.end(),
        [](const auto& a, const auto& b) { return a.second.lastUse < b.second.lastUse; });
    kept_.erase(oldest);
}

void OutputFolders::Clear() noexcept {
    kept_.clear();
    root_.reset();
    destination_.clear();
}

}  // namespace kelvaro
