/*
 * Checks dialogs built from their templates: the skin bitmap behind them, captions and icons, the
 * F1 key, and the place and state of their controls. The fixture points the skin folder at a
 * temporary directory, so a test has to write a bitmap before the dialog loads it, which is at
 * construction for some dialogs and at showing for others. Backgrounds are judged by single pixels
 * of a rendered picture. The last test covers the conversion from dialog units to pixels on which
 * the placing rests.
 */
#include "controls/skinned_dialog.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>

#include "controls/dialog_units.h"
#include "controls/text_progress_ctrl.h"
#include "controls/transparent_static.h"
#include "controls/transparent_static2.h"
#include "controls/url_link_button.h"
#include "resources/fixed_texts.h"
#include "tests/support/temp_dir.h"

namespace kelvaro {
namespace {

// The pixel checks work only while this colour differs from the palette's window colour and from
// the corner mark.
const QRgb kSkin = qRgb(30, 140, 90);

class SkinnedDialogTest : public ::testing::Test {
  protected:
    SkinnedDialogTest() { SetSkinFolder(folder.Path()); }
    // The destructor body runs before the members are destroyed, so the skin folder setting is
    // cleared while the directory still exists.
    ~SkinnedDialogTest() override { SetSkinFolder({}); }

    // BMP stores the pixels without loss, so tests can compare exact colours. A failed ASSERT
    // returns from this helper only; the calling test goes on.
    void WriteSkin(std::string_view file, QSize size, QRgb colour) const {
        QImage image(size, QImage::Format_RGB32);
        image.fill(colour);
        image.setPixel(0, 0, qRgb(1, 2, 3));  // marks the top-left corner
        ASSERT_TRUE(image.save(QString::fromStdString(SkinFile(file).string()), "BMP"));
    }

    // grab() renders the dialog with its children without needing it on screen.
    static QImage Picture(QWidget& dialog) { return dialog.grab().toImage(); }

    test::TempDir folder;
};

TEST_F(SkinnedDialogTest, BitmapIsDrawnOneToOneAtTheTopLeftAndTheRestKeepsTheDefault) {
    WriteSkin(MainSkinFile, QSize(40, 30), kSkin);
    CSkinnedDialog dialog(DialogId::Main);
    const QImage picture = Picture(dialog);
    EXPECT_EQ(picture.pixel(0, 0), qRgb(1, 2, 3));
    // (39, 29) is the last pixel of a 40 by 30 bitmap. The points checked below, (40, 10) and (10,
    // 30), lie just past its right and bottom edges, so stretching or tiling would show there.
    EXPECT_EQ(picture.pixel(39, 29), kSkin);
    const QRgb standard = dialog.palette().color(QPalette::Window).rgb();
    EXPECT_EQ(picture.pixel(40, 10), standard);
    EXPECT_EQ(picture.pixel(10, 30), standard);
}

TEST_F(SkinnedDialogTest, MissingOrUnreadableBitmapLeavesTheDefaultBackground) {
    CSkinnedDialog missing(DialogId::Main);
    EXPECT_TRUE(missing.BackgroundBitmap().isNull());
    EXPECT_EQ(Picture(missing).pixel(5, 5), missing.palette().color(QPalette::Window).rgb());

    // The name has to be the one the About dialog loads, or this would only repeat the case of a
    // missing file.
    ASSERT_TRUE(folder.Write("about.bmp", "not a bitmap").string().size());
    CSkinnedDialog unreadable(DialogId::About);
    EXPECT_TRUE(unreadable.BackgroundBitmap().isNull());
}

TEST_F(SkinnedDialogTest, StaticsShowTheSkinThrough) {
    // Large enough to reach behind the label, so a pixel of another colour there comes from the
    // label and not from the end of the bitmap.
    WriteSkin(MainSkinFile, QSize(900, 600), kSkin);
    CSkinnedDialog dialog(DialogId::Main);
    // The two-line static "Recommended  for  multiple files repairing" holds
    // one line of text; its second line is empty and must show the skin.
    const QRect label = DialogUnits(dialog.font()).toPixels({90, 231, 246, 18});
    EXPECT_EQ(Picture(dialog).pixel(label.right() - 2, label.bottom() - 1), kSkin);
}

TEST_F(SkinnedDialogTest, InitialisationSetsIconsAndCaptionExceptTheAboutTitle) {
    struct Case {
        int id;
        QString caption;
    };
    for (const Case& c :
         {Case{DialogId::Main, " Kelvaro"}, Case{DialogId::About, "About Kelvaro"},
          Case{DialogId::Analysis, " Kelvaro"}, Case{DialogId::Preview, " Kelvaro"},
          Case{DialogId::FileSaving, " Kelvaro"}, Case{DialogId::ViewLog, " Kelvaro"}}) {
        CSkinnedDialog dialog(c.id);
        // The caption and icon are read after show(), since that is when initialisation runs.
        dialog.show();
        EXPECT_EQ(dialog.windowTitle(), c.caption) << "dialog " << c.id;
        EXPECT_FALSE(dialog.windowIcon().isNull());
    }
}

TEST_F(SkinnedDialogTest, HelpKeyIsSwallowedEverywhereButInTheAboutDialog) {
    for (int id : {DialogId::Main, DialogId::About, DialogId::Analysis, DialogId::Preview,
                   DialogId::FileSaving, DialogId::ViewLog}) {
        CSkinnedDialog dialog(id);
        QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
        // A new event counts as accepted, so it is ignored first; if it is accepted afterwards,
        // the dialog did that.
        f1.ignore();
        QCoreApplication::sendEvent(&dialog, &f1);
        EXPECT_EQ(f1.isAccepted(), id != DialogId::About) << "dialog " << id;
    }
}

TEST_F(SkinnedDialogTest, DialogsLoadingAtInitialisationReloadOnEveryRun) {
    WriteSkin(AnalysisSkinFile, QSize(20, 20), qRgb(200, 0, 0));
    WriteSkin(AboutSkinFile, QSize(20, 20), qRgb(200, 0, 0));
    CSkinnedDialog analysis(DialogId::Analysis);
    CSkinnedDialog about(DialogId::About);
    // The bitmap file already exists at this point, so a null bitmap shows that the Analysis
    // dialog has not tried to load it yet.
    EXPECT_TRUE(analysis.BackgroundBitmap().isNull()) << "nothing before initialisation";
    for (CSkinnedDialog* dialog : {&analysis, &about}) {
        dialog->show();
        // Ends the first run, so that the show() below begins a second one.
        dialog->done(0);
    }
    WriteSkin(AnalysisSkinFile, QSize(20, 20), qRgb(0, 0, 200));
    WriteSkin(AboutSkinFile, QSize(20, 20), qRgb(0, 0, 200));
    for (CSkinnedDialog* dialog : {&analysis, &about}) dialog->show();
    // Red was on disk for the first run and blue for the second. Blue here means the file was read
    // again, while red in the About dialog means it kept its first copy. Pixel (5, 5) avoids the
    // marked corner.
    EXPECT_EQ(analysis.BackgroundBitmap().toImage().pixel(5, 5), qRgb(0, 0, 200));
    EXPECT_EQ(about.BackgroundBitmap().toImage().pixel(5, 5), qRgb(200, 0, 0))
        << "loaded once, at construction";
}

TEST_F(SkinnedDialogTest, EveryTemplateControlIsBuiltByIdAtItsPlace) {
    for (const DialogTemplate& dialogTemplate : AllDialogTemplates()) {
        CSkinnedDialog dialog(dialogTemplate.id);
        const DialogUnits units(dialog.font());
        EXPECT_EQ(dialog.size(), units.clientSize(dialogTemplate));
        for (const ControlTemplate& control : dialogTemplate.controls) {
            // Controls with this id cannot be looked up one by one, so they are left out.
            if (control.id == NoControlId) continue;
            QWidget* widget = dialog.Control(control.id);
            ASSERT_NE(widget, nullptr) << dialogTemplate.id << "/" << control.id;
            EXPECT_EQ(widget->geometry(), units.toPixels(control.rect));
            // The dialog is not shown, so isVisible() would be false for all its controls and
            // could not tell the hidden ones apart.
            EXPECT_EQ(widget->isHidden(), bool(control.style & ControlStyle::Hidden));
            EXPECT_EQ(widget->isEnabled(), !(control.style & ControlStyle::Disabled));
        }
    }
    CSkinnedDialog analysis(DialogId::Analysis);
    EXPECT_NE(analysis.Control<CTextProgressCtrl>(1024), nullptr);
    CSkinnedDialog about(DialogId::About);
    EXPECT_EQ(about.Control<CURLLinkButton>(1027)->text(), "www.example.com");
    CSkinnedDialog preview(DialogId::Preview);
    EXPECT_NE(preview.Control<CTransparentStatic>(1043), nullptr);
    CSkinnedDialog saving(DialogId::FileSaving);
    EXPECT_NE(saving.Control<CTransparentStatic2>(1020), nullptr);
    // The alignment also carries a vertical flag, so it is masked before the comparison.
    EXPECT_EQ(saving.Control<QLabel>(1019)->alignment() & Qt::AlignRight, Qt::AlignRight);
}

TEST(DialogUnitsTest, ConvertsWithTheFontsBaseUnits) {
    const DialogUnits units(DialogFont());
    const QFontMetricsF metrics(DialogFont());
    EXPECT_DOUBLE_EQ(
        units.baseUnitX(),
        metrics.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") / 52.0);
    // Four horizontal units make one base width and eight vertical units one base height, so 400
    // and 800 both give 100 base units. The large values expose a base unit rounded too early: 6.6
    // has to give 660, not 700.
    EXPECT_EQ(units.toPixelsX(400), qRound(100 * units.baseUnitX()));
    EXPECT_EQ(units.toPixelsY(800), qRound(100 * units.baseUnitY()));
    // Neighbours that meet in units meet in pixels.
    const QRect left = units.toPixels({10, 10, 33, 7});
    // The first rectangle ends at 10 + 33 = 43, where this one starts. Edges have to be rounded,
    // not widths: with a base width of 7, the edges 17.5 and 75.25 become 18 and 75, but 18 plus
    // the rounded width 58 would be 76 and overlap. The 1 is added because QRect::right() is the
    // last pixel inside.
    const QRect right = units.toPixels({43, 10, 20, 7});
    EXPECT_EQ(left.right() + 1, right.left());
}

}  // namespace
}  // namespace kelvaro
