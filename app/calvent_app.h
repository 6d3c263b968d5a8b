#pragma once

// The application: refuses to start beside a running copy, reads the
// registration switches, keeps the FilePath setting, builds the main window
// behind the splash and runs it until it ends.

namespace kelvaro {

class CCalventApp {
  public:
    // Runs the whole program; returns its exit code, which is always 0.
    int Run(int& argc, char** argv);
};

}  // namespace kelvaro
