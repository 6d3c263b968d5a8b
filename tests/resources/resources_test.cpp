/*
 * Checks the fixed texts, dialog templates and skin table against expected values. Templates and
 * skins are both looked up by dialog id, and the tests require an entry in each table for the six
 * dialogs they name. The skin folder is state of the process, which a test sets before it asks for
 * a file name.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "resources/dialog_template.h"
#include "resources/fixed_texts.h"
#include "resources/skin_table.h"

namespace kelvaro {
namespace {

TEST(FixedTextsTest, CaptionsDifferOnlyInTheirLeadingSpaces) {
    EXPECT_EQ(AppTitle, " Kelvaro");
    EXPECT_EQ(AppCaption, "  Kelvaro");
    EXPECT_EQ(VersionText, "Version 2.0");
}

TEST(FixedTextsTest, SkinFolderLiesBesideTheProgramsFolder) {
    // The program's name and its bin folder are dropped before the share folder is added:
    // /opt/kelvaro/bin/Tarnwick gives /opt/kelvaro, then /opt/kelvaro/share/Kelvaro.
    EXPECT_EQ(SkinFolderBeside("/home/ada/.local/bin/Tarnwick"), "/home/ada/.local/share/Kelvaro");
    EXPECT_EQ(SkinFolderBeside("/opt/kelvaro/bin/Tarnwick"), "/opt/kelvaro/share/Kelvaro");
}

TEST(FixedTextsTest, SkinFilesAreAppendedToTheFolderAsTheyStand) {
    SetSkinFolder("/opt/kelvaro/share/Kelvaro");
    // The slash comes with the file name, so the two are joined as text. Joining them as paths
    // would drop the folder, because a name with a leading slash is absolute.
    EXPECT_EQ(SkinFile(MainSkinFile), "/opt/kelvaro/share/Kelvaro/Browse.bmp");
    // Without a folder the name stands at the root, where it is simply missing.
    SetSkinFolder({});
    EXPECT_EQ(SkinFile(SplashSkinFile), "/Flash.bmp");
}

TEST(DialogTemplatesTest, EveryDialogHasATemplateWithUniqueIdsInsideItsBounds) {
    for (int id : {DialogId::About, DialogId::Main, DialogId::Preview, DialogId::FileSaving,
                   DialogId::ViewLog, DialogId::Analysis}) {
        const DialogTemplate* dialog = FindDialogTemplate(id);
        // Stops the test here, since the loop below reads through the pointer.
        ASSERT_NE(dialog, nullptr) << id;
        ASSERT_NE(FindDialogSkin(id), nullptr) << id;
        std::set<int> ids;
        for (const ControlTemplate& control : dialog->controls) {
            // Controls without an id share NoControlId, so they are left out of the check for
            // duplicates.
            if (control.id != NoControlId) {
                EXPECT_TRUE(ids.insert(control.id).second) << id << ": " << control.id;
            }
            // A control may touch the right or lower edge, as x + width may equal the dialog's
            // width.
            EXPECT_LE(control.rect.x + control.rect.width, dialog->width)
                << id << ": " << control.id;
            EXPECT_LE(control.rect.y + control.rect.height, dialog->height)
                << id << ": " << control.id;
        }
    }
    EXPECT_EQ(FindDialogTemplate(999), nullptr);
}

TEST(DialogTemplatesTest, MainWindowAndAboutKeepTheirGivenLayout) {
    const DialogTemplate& main = *FindDialogTemplate(DialogId::Main);
    EXPECT_EQ(main.width, 484);
    EXPECT_EQ(main.height, 292);
    const auto repair = std::ranges::find(main.controls, 1005, &ControlTemplate::id);
    // The end of the list must be ruled out before the control is read.
    ASSERT_NE(repair, main.controls.end());
    EXPECT_EQ(repair->text, "Repair");
    EXPECT_EQ(repair->rect.x, 416);
    EXPECT_EQ(repair->rect.y, 264);

    const DialogTemplate& about = *FindDialogTemplate(DialogId::About);
    EXPECT_EQ(about.caption, "About Kelvaro");
    const auto hidden = std::ranges::find(about.controls, 1026, &ControlTemplate::id);
    ASSERT_NE(hidden, about.controls.end());
    EXPECT_TRUE(hidden->style & ControlStyle::Hidden);
}

TEST(SkinTableTest, AboutKeepsItsCaptionAndLeavesHelpAlone) {
    const DialogSkin& about = *FindDialogSkin(DialogId::About);
    EXPECT_FALSE(about.captionIsAppTitle);
    EXPECT_FALSE(about.swallowsHelpRequest);
    EXPECT_EQ(about.bitmapFile, "/about.bmp");
    EXPECT_EQ(FindDialogSkin(DialogId::FileSaving)->load, BitmapLoad::AtInitialisation);
    EXPECT_EQ(FindDialogSkin(DialogId::Preview)->load, BitmapLoad::AtConstruction);
}

}  // namespace
}  // namespace kelvaro
