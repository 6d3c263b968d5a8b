#pragma once

// Ties a command to a check box or radio button so that the command follows
// the control however it changes: a mouse click, the keyboard, or an
// accessibility action (screen readers and automation toggle the control
// without clicking it).

#include <QAbstractButton>
#include <functional>

namespace kelvaro {

// Runs `command` on every click of `button`, also a click that changes
// nothing (the checked radio button clicked again), and on every change of its
// checked state that is not part of a click. A click that changes the state
// runs the command once. Changes made while the button's signals are blocked
// run nothing: that is how the program sets a control without running its
// command. The connection lives as long as `button`.
void RunOnEveryActivation(QAbstractButton& button, std::function<void()> command);

}  // namespace kelvaro
