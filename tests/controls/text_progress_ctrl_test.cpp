/*
 * Compares the progress bar's rendering, pixel by pixel, with pictures that the tests paint
 * themselves, and checks the values its setters return. The fixture places a 200 pixel wide bar in
 * a dialog, so with the default range of 0 to 100 each position is worth two pixels. Most tests
 * set colours, range and position, then compare Picture() with Expected(). The last test counts
 * paint events instead, to show when a new position leads to a redraw.
 */
#include "controls/text_progress_ctrl.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QPainter>
#include <QPalette>

#include "controls/dialog_units.h"

namespace kelvaro {
namespace {

constexpr QRgb kRed = 0xFFFF0000u;
constexpr QRgb kBlue = 0xFF0000FFu;

class TextProgressTest : public ::testing::Test {
  protected:
    // The dialog is the bar's parent and deletes it, so the fixture has no cleanup of its own.
    TextProgressTest() : bar(new CTextProgressCtrl(&dialog)) {
        // The bar inherits this font from its parent, and Expected() draws with the same one;
        // otherwise the texts could not match.
        dialog.setFont(DialogFont());
        dialog.resize(240, 60);
        bar->setGeometry(10, 10, 200, 20);
    }

    // Converted to the format Expected() uses, so that comparing the two images compares their
    // colours.
    QImage Picture() const { return bar->grab().toImage().convertToFormat(QImage::Format_RGB32); }

    // What the bar must show for `text` with the filled part `filledWidth`
    // pixels wide, each half of the text in the other part's colour.
    QImage Expected(int filledWidth, const QString& text, QColor barColour, QColor background) {
        QImage image(bar->size(), QImage::Format_RGB32);
        QPainter painter(&image);
        const QRect filled(0, 0, filledWidth, image.height());
        const QRect empty(filledWidth, 0, image.width() - filledWidth, image.height());
        painter.fillRect(filled, barColour);
        painter.fillRect(empty, background);
        painter.setFont(dialog.font());
        // Both passes lay the text out in the whole image and differ only in clip and pen. The two
        // halves of a glyph therefore meet exactly at the boundary.
        for (const auto& [clip, colour] : {std::pair{filled, background}, {empty, barColour}}) {
            painter.setClipRect(clip);
            painter.setPen(colour);
            painter.drawText(image.rect(), Qt::AlignCenter | Qt::TextSingleLine, text);
        }
        return image;
    }

    void UseRedAndBlue() {
        bar->SetBarColor(RGB(255, 0, 0));
        bar->SetBkColor(RGB(0, 0, 255));
    }

    // Must stay declared before bar, whose initialiser passes this widget as the parent.
    QWidget dialog;
    CTextProgressCtrl* bar;
};

TEST_F(TextProgressTest, DefaultStateShowsZeroPercentInTheBarColourOverTheBackground) {
    const QColor highlight = bar->palette().color(QPalette::Highlight);
    const QColor base = bar->palette().color(QPalette::Base);
    // A filled width of 0 leaves the whole bar in the background colour, with the text in the bar
    // colour.
    EXPECT_EQ(Picture(), Expected(0, "0 %", highlight, base));
    EXPECT_EQ(bar->GetPos(), 0);
    EXPECT_EQ(bar->GetRange(true), 0);
    EXPECT_EQ(bar->GetRange(false), 100);
}

TEST_F(TextProgressTest, HalfWayFillsTheLeftHalfAndSplitsTheTextAcrossTheBoundary) {
    UseRedAndBlue();
    bar->SetPos(50);
    const QImage picture = Picture();
    // Position 50 of 100 on 200 pixels fills 100, so column 99 is the last red one and column 100
    // the first blue one.
    EXPECT_EQ(picture, Expected(100, "50 %", Qt::red, Qt::blue));
    // The corners, away from the text, show the two parts.
    EXPECT_EQ(picture.pixel(0, 0), kRed);
    EXPECT_EQ(picture.pixel(99, 19), kRed);
    EXPECT_EQ(picture.pixel(100, 0), kBlue);
    EXPECT_EQ(picture.pixel(199, 19), kBlue);
}

TEST_F(TextProgressTest, PercentageAndWidthAreExactForEveryPosition) {
    UseRedAndBlue();
    bar->SetPos(57);  // 0.57 is not exact in binary floating point
    // 57 * 200 / 100 is 114 pixels. In double arithmetic 0.57 * 100 falls just below 57 and would
    // truncate to 56.
    EXPECT_EQ(Picture(), Expected(114, "57 %", Qt::red, Qt::blue));
    bar->SetRange32(-300, 300);
    bar->SetPos(-3);  // 297 / 600 of the way
    // 297 * 200 / 600 is exactly 99 pixels, while 297 * 100 / 600 is 49.5, so the percentage is
    // cut down to 49 and not rounded up.
    EXPECT_EQ(Picture(), Expected(99, "49 %", Qt::red, Qt::blue));
}

TEST_F(TextProgressTest, PositionAboveTheRangeIsKeptAndTheBarIsClippedAtTheEdge) {
    UseRedAndBlue();
    EXPECT_EQ(bar->SetPos(150), 0);
    EXPECT_EQ(bar->GetPos(), 150);
    // 150 % would be 300 pixels; the fill stops at the bar's 200 while the text keeps the real
    // percentage.
    EXPECT_EQ(Picture(), Expected(200, "150 %", Qt::red, Qt::blue));
}

TEST_F(TextProgressTest, EmptyRangeDrawsNothingButStillStoresPositions) {
    // Equal ends make the range's length zero, which leaves no percentage to compute.
    bar->SetRange32(40, 40);
    EXPECT_EQ(bar->SetPos(7), 0);
    EXPECT_EQ(bar->SetPos(9), 7);
    // Rendered over a marker colour, not one pixel changes.
    QImage canvas(bar->size(), QImage::Format_RGB32);
    canvas.fill(Qt::green);
    // Empty render flags keep Qt from drawing the widget's background first, so only what the bar
    // itself paints could change the canvas.
    bar->render(&canvas, QPoint(), QRegion(), QWidget::RenderFlags());
    QImage untouched(bar->size(), QImage::Format_RGB32);
    untouched.fill(Qt::green);
    EXPECT_EQ(canvas, untouched);
}

TEST_F(TextProgressTest, ExplicitTextColourIsUsedOnBothParts) {
    UseRedAndBlue();
    bar->SetTextColor(RGB(0, 255, 0));
    bar->SetPos(50);
    bool greenInFilled = false;
    bool greenInEmpty = false;
    const QImage picture = Picture();
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            // Pure red and pure blue have no green, so a high green value can only come from the
            // text. Column 100 is where the empty part begins at position 50.
            if (qGreen(picture.pixel(x, y)) > 200) (x < 100 ? greenInFilled : greenInEmpty) = true;
        }
    }
    EXPECT_TRUE(greenInFilled);
    EXPECT_TRUE(greenInEmpty);
}

TEST_F(TextProgressTest, HiddenTextLeavesOnlyTheTwoParts) {
    UseRedAndBlue();
    bar->SetShowText(false);
    bar->SetPos(25);
    QImage expected(bar->size(), QImage::Format_RGB32);
    expected.fill(Qt::blue);
    // The temporary painter is destroyed at the end of this statement, so painting on the image
    // has finished before the comparison.
    QPainter(&expected).fillRect(0, 0, 50, 20, Qt::red);
    EXPECT_EQ(Picture(), expected);
}

TEST(TextProgressInterfaceTest, MessagesReturnThePreviousValues) {
    QWidget dialog;
    CTextProgressCtrl bar(&dialog);
    bar.resize(100, 10);
    EXPECT_EQ(bar.SetStep(10), 1);
    // StepIt() reports the old position 0 and moves to 10; OffsetPos(-3) then reports 10 and
    // leaves 7.
    EXPECT_EQ(bar.StepIt(), 0);
    EXPECT_EQ(bar.OffsetPos(-3), 10);
    EXPECT_EQ(bar.GetPos(), 7);

    bar.SetRange(5, 65535);  // 16-bit ends are unsigned
    PBRANGE range;
    EXPECT_EQ(bar.GetRange(false, &range), 65535);
    EXPECT_EQ(range.iLow, 5);
    EXPECT_EQ(range.iHigh, 65535);
    bar.SetRange32(-20, 20);
    EXPECT_EQ(bar.GetRange(true), -20);

    EXPECT_EQ(bar.SetBarColor(RGB(1, 2, 3)), CLR_DEFAULT);
    EXPECT_EQ(bar.SetBarColor(CLR_DEFAULT), RGB(1, 2, 3));
    EXPECT_EQ(bar.SetBkColor(RGB(4, 5, 6)), CLR_DEFAULT);
    EXPECT_EQ(bar.SetTextColor(RGB(7, 8, 9)), CLR_DEFAULT);
}

// Counts the paints of one widget.
class PaintCounter : public QObject {
  public:
    int paints = 0;

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        // Returning false lets the paint event go on to the bar, so counting does not change what
        // is drawn.
        return false;
    }
};

TEST_F(TextProgressTest, RedrawsOnlyWhenTheFilledWidthChangesAndAgainAfterAResize) {
    bar->SetRange32(0, 1000);  // five positions per pixel
    dialog.show();
    // Delivers the paints caused by showing the dialog before the counter is attached, so that
    // they are not counted.
    QCoreApplication::processEvents();
    PaintCounter counter;
    bar->installEventFilter(&counter);

    bar->SetPos(5);
    // Position 5 is 5 * 200 / 1000, one pixel. The count is read without processing events, so
    // SetPos must paint before it returns. Positions 6 and 9 still give one pixel, and 10 gives
    // two.
    EXPECT_EQ(counter.paints, 1);
    bar->SetPos(6);
    bar->SetPos(9);
    EXPECT_EQ(counter.paints, 1) << "the width stayed one pixel";
    bar->SetPos(10);
    EXPECT_EQ(counter.paints, 2);

    // A resize that keeps the width forgets the cache all the same.
    bar->resize(200, 24);
    QCoreApplication::processEvents();
    // The resize may paint by itself, so its paints go into the baseline. Setting the unchanged
    // position 10 must then add exactly one more.
    const int afterResize = counter.paints;
    bar->SetPos(10);
    EXPECT_EQ(counter.paints, afterResize + 1);
}

}  // namespace
}  // namespace kelvaro
