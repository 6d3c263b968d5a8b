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
        foldersToKeep_ = FoldersToKeep();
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
        inUseOrder_.splice(inUseOrder_.begin(), inUseOrder_, found->second.inUseOrder);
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
    inUseOrder_.push_front(relative.native());
    return kept_.emplace(relative.native(), Kept{std::move(folder), inUseOrder_.begin()})
        .first->second.folder;
}

void OutputFolders::MakeRoom() {
    if (kept_.size() < foldersToKeep_) return;
    kept_.erase(inUseOrder_.back());
    inUseOrder_.pop_back();
}

void OutputFolders::Clear() noexcept {
    kept_.clear();
    inUseOrder_.clear();
    root_.reset();
    destination_.clear();
}

}  // namespace kelvaro
