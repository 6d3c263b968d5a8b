#pragma once

// The application: refuses to start beside a running copy, reads the
// registration switches, keeps the FilePath setting, builds the main window
// behind the splash, lists the archives it was started with and runs the main
// window until it ends.

#include <QStringList>

namespace kelvaro {

class CCalventApp {
  public:
    // Runs the whole program; returns its exit code, which is always 0.
    int Run(int& argc, char** argv);
    // The start-up sequence within a running QApplication, given the
    // program's arguments (without the program's name): switches and archives,
    // which are listed as Browse lists chosen files. Returns when the main
    // window has ended.
    int Start(const QStringList& arguments);
};

}  // namespace kelvaro
