#include "controls/button_command.h"

#include <memory>

namespace kelvaro {

void RunOnEveryActivation(QAbstractButton& button, std::function<void()> command) {
    // A click presses the button, changes its state, releases it and then
    // reports the click: a change seen while it is pressed belongs to a click,
    // which runs the command itself.
    auto pressed = std::make_shared<bool>(false);
    QObject::connect(&button, &QAbstractButton::pressed, &button, [pressed] { *pressed = true; });
    QObject::connect(&button, &QAbstractButton::released, &button, [pressed] { *pressed = false; });
    QAbstractButton* self = &button;
    QObject::connect(&button, &QAbstractButton::toggled, &button,
                     [pressed, command, self](bool checked) {
                         if (*pressed) return;
                         // A radio button unchecked by its group's new choice
                         // was not chosen itself.
                         if (!checked && self->autoExclusive()) return;
                         command();
                     });
    QObject::connect(&button, &QAbstractButton::clicked, &button, command);
}

}  // namespace kelvaro
