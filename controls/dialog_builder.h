#pragma once

// Builds a dialog's controls from its template: one widget per control, its
// objectName the control id as text ("1043"), placed by converting the
// template's dialog units with the dialog's font. Controls without an id have
// an empty objectName. A control with a label in its template carries the
// label's text as its accessible name. The first control of a template ends
// up on top of the ones after it and first in the tab order, as on Windows.

#include <QString>
#include <QWidget>

#include "controls/dialog_units.h"
#include "resources/dialog_template.h"

namespace kelvaro {

// A label's text as a screen reader should speak it: the padding and the
// trailing colon of the layout left out ("Skip Perview      :   " gives
// "Skip Perview").
QString SpokenName(std::string_view labelText);

// Creates the controls as children of `dialog`, which must already carry the
// font the template is laid out with.
void BuildDialogControls(QWidget& dialog, const DialogTemplate& dialogTemplate);

// The control with the given id among the dialog's descendants, or nullptr.
template <class Widget = QWidget>
Widget* FindControl(const QWidget& dialog, int id) {
    return dialog.findChild<Widget*>(QString::number(id));
}

}  // namespace kelvaro
