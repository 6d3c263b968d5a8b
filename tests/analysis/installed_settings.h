#pragma once

#include <string>

#include "tests/support/temp_dir.h"

namespace kelvaro::test {

// An installation of the test's own: MORVE.conf in a private XDG folder with
// FilePath naming an "install" folder of the test, where the activity log goes.
class InstalledSettings {
  public:
    InstalledSettings();
    ~InstalledSettings();
    InstalledSettings(const InstalledSettings&) = delete;
    InstalledSettings& operator=(const InstalledSettings&) = delete;

    std::filesystem::path InstallFolder() const { return dir_ / "install"; }
    std::string Log() const;
    const TempDir& Dir() const { return dir_; }

  private:
    TempDir dir_;
};

}  // namespace kelvaro::test
