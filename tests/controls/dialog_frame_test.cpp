// How each template's dialog sits on the desktop: its window's buttons, and
// check boxes and radio buttons drawn whole inside their rectangles.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QStyle>
#include <QStyleOptionButton>

#include "controls/skinned_dialog.h"

namespace kelvaro {
namespace {

// The flags are read from dialogs that are built but never shown, so this checks what the dialog
// asks of the window manager, not what a desktop makes of it.
TEST(DialogFrameTest, OnlyTheMainWindowHasAMinimiseBoxAndEveryDialogItsCaptionAndClose) {
    for (const DialogTemplate& dialogTemplate : AllDialogTemplates()) {
        const CSkinnedDialog dialog(dialogTemplate.id);
        const Qt::WindowFlags flags = dialog.windowFlags();
        const bool main = dialogTemplate.id == DialogId::Main;
        SCOPED_TRACE(dialogTemplate.id);
        // Comparing with main checks both sides: the main window must have the flag and the other
        // dialogs must not.
        EXPECT_EQ(flags.testFlag(Qt::WindowMinimizeButtonHint), main);
        // Window managers give a dialog-type window no minimise button at all.
        EXPECT_EQ(dialog.windowType(), main ? Qt::Window : Qt::Dialog);
        EXPECT_TRUE(flags.testFlag(Qt::WindowTitleHint));
        EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
        EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
    }
}

// Asks the active style where it would draw each indicator, so the result depends on the real
// button size and style without comparing pixels.
TEST(DialogFrameTest, CheckBoxesAndRadioButtonsDrawTheirIndicatorInsideTheirRectangle) {
    int seen = 0;
    for (const DialogTemplate& dialogTemplate : AllDialogTemplates()) {
        const CSkinnedDialog dialog(dialogTemplate.id);
        for (const ControlTemplate& control : dialogTemplate.controls) {
            if (control.kind != ControlKind::CheckBox && control.kind != ControlKind::RadioButton) {
                continue;
            }
            auto* button = dialog.Control<QAbstractButton>(control.id);
            ASSERT_NE(button, nullptr);
            QStyleOptionButton option;
            // Copies the button's rectangle, state and font metrics into the option; the style
            // works out the indicator's place from these.
            option.initFrom(button);
            const auto element = control.kind == ControlKind::CheckBox
                                     ? QStyle::SE_CheckBoxIndicator
                                     : QStyle::SE_RadioButtonIndicator;
            const QRect indicator = button->style()->subElementRect(element, &option, button);
            // contains() is false for a null rectangle, so a style that reports no indicator fails
            // here too.
            EXPECT_TRUE(button->rect().contains(indicator))
                << "control " << control.id << ": indicator " << indicator.width() << "x"
                << indicator.height() << " at " << indicator.y() << " in " << button->rect().width()
                << "x" << button->rect().height();
            // Keeps an indicator from fitting merely by being tiny. The division is in whole
            // numbers: a button 17 pixels high needs 17 * 3 / 4 = 12.
            EXPECT_GE(indicator.height(), button->height() * 3 / 4) << control.id;
            ++seen;
        }
    }
    // Without this count the test would pass if the loop found no such control; adding or removing
    // one in a template means changing the number.
    EXPECT_EQ(seen, 4);  // Skip Perview, the two repair modes, View Log File
}

}  // namespace
}  // namespace kelvaro
