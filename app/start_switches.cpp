#include "app/start_switches.h"

#include <array>

namespace kelvaro {
namespace {

struct SwitchName {
    const char* name;
    StartAction action;
};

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

StartAction SwitchAction(const QString& argument) {
    if (argument.size() < 2 || (argument[0] != u'/' && argument[0] != u'-')) {
        return StartAction::Run;
    }
    const QString name = argument.mid(1).toLower();
    for (const SwitchName& known : kSwitches) {
        if (name == QLatin1String(known.name)) return known.action;
    }
    return StartAction::Run;
}

}  // namespace

StartAction ParseStartSwitches(const QStringList& arguments) {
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

}  // namespace kelvaro
