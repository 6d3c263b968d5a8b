#pragma once

// The automation and registration switches of the command line. The Linux
// build has no automation object to register: the switches still decide
// whether the program goes on to its window or ends at once.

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

}  // namespace kelvaro
