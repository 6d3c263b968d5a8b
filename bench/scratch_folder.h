#pragma once

#include <filesystem>

namespace kelvaro::bench {

// A fresh folder for one extraction run, made under parent and removed with
// everything in it when the run is over. Only folders it made itself are
// removed.
class ScratchFolder {
  public:
    explicit ScratchFolder(const std::filesystem::path& parent);
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    ~ScratchFolder();

    const std::filesystem::path& Path() const noexcept { return path_; }

  private:
    std::filesystem::path path_;
};

}  // namespace kelvaro::bench
