/*
 * Sorts the command line into switches and archive paths. Both public functions recognise a switch
 * through FindSwitch and its single table, so an argument that ParseStartSwitches acts on is never
 * listed as an archive.
 */
#include "app/start_switches.h"

#include <QDir>
#include <array>

namespace kelvaro {
namespace {

struct SwitchName {
    const char* name;
    StartAction action;
};

// Names must be in lower case, because FindSwitch lowers the argument before it compares.
constexpr std::array kSwitches{
    SwitchName{"embedding", StartAction::RunForAutomation},
    SwitchName{"automation", StartAction::RunForAutomation},
    SwitchName{"register", StartAction::Register},
    SwitchName{"regserver", StartAction::Register},
    SwitchName{"registerperuser", StartAction::Register},
    SwitchName{"regserverperuser", StartAction::Register},
    SwitchName{"unregister", StartAction::Unregister},
    SwitchName{"unregserver", StartAction::Unregister},
    SwitchName{"unregisterperuser", StartAction::Unregister},
    SwitchName{"unregserverperuser", StartAction::Unregister},
};

const SwitchName* FindSwitch(const QString& argument) {
    // The size check comes first so that an empty argument is not indexed; it also rules out a
    // lone "/" or "-".
    if (argument.size() < 2 || (argument[0] != u'/' && argument[0] != u'-')) return nullptr;
    const QString name = argument.mid(1).toLower();
    for (const SwitchName& known : kSwitches) {
        // The whole name has to match, so the path "/home/a.zip" is no switch despite its leading
        // slash.
        if (name == QLatin1String(known.name)) return &known;
    }
    return nullptr;
}

StartAction SwitchAction(const QString& argument) {
    const SwitchName* known = FindSwitch(argument);
    return known ? known->action : StartAction::Run;
}

}  // namespace

StartAction ParseStartSwitches(const QStringList& arguments) {
    // Kept apart from the registration result so that order does not matter: "/Automation
    // /Register" and the reverse both give RunForAutomation.
    bool automation = false;
    StartAction registration = StartAction::Run;
    for (const QString& argument : arguments) {
        const StartAction action = SwitchAction(argument);
        if (action == StartAction::RunForAutomation) automation = true;
        if (action == StartAction::Register || action == StartAction::Unregister) {
            registration = action;
        }
    }
    return automation ? StartAction::RunForAutomation : registration;
}

QStringList ArchiveArguments(const QStringList& arguments) {
    QStringList archives;
    for (const QString& argument : arguments) {
        if (argument.isEmpty() || FindSwitch(argument)) continue;
        // An absolute path keeps its place; in /home/u, "../b/./x.zip" becomes "/home/b/x.zip".
        archives.append(QDir::cleanPath(QDir::current().absoluteFilePath(argument)));
    }
    return archives;
}

}  // namespace kelvaro
