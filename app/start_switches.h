#pragma once

// The command line: the automation and registration switches, and the
// archives to list. The Linux build has no automation object to register: the
// switches still decide whether the program goes on to its window or ends at
// once.

#include <QStringList>

namespace kelvaro {

enum class StartAction {
    Run,               // no switch: the main window
    RunForAutomation,  // "Embedding" or "Automation": the main window as well
    Register,          // "Register", "Regserver" or a per-user form: end at once
    Unregister,        // "Unregister", "Unregserver" or a per-user form: end at once
};

// Reads the switches after a leading "/" or "-", case ignored; other arguments
// have no effect. Embedding and Automation win over the registration switches;
// among those, the last one given counts.
StartAction ParseStartSwitches(const QStringList& arguments);

// The arguments that are not switches: the archives to list at start, as a
// file manager passes them, made absolute against the current folder.
QStringList ArchiveArguments(const QStringList& arguments);

}  // namespace kelvaro
