/*
 * Checks how a link-like button looks and reacts: its colours for normal, hover, visited and
 * disabled states, its refusal of keyboard activation, and what a click does. The appearance tests
 * render the button onto white and compare it with text painted directly in the expected colour
 * and font. Hover is driven by events sent straight to the button. The click test installs a
 * recording shell, so the target is noted and nothing is opened.
 */
#include "controls/url_link_button.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QEnterEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include "controls/dialog_units.h"
#include "tests/controls/support/scripted_seams.h"

namespace kelvaro {
namespace {

class LinkButtonTest : public ::testing::Test {
  protected:
    // The dialog owns the link and is declared before it, so it already exists when it is passed
    // as the parent.
    LinkButtonTest() : link(new CURLLinkButton(QStringLiteral("www.pelorin.com"), &dialog)) {
        dialog.setFont(DialogFont());
        link->setGeometry(10, 10, 180, 20);
    }

    // The link as it must look: only its text, at the top-left, in `colour`
    // and `font`, over whatever lies behind it (white here).
    QImage Expected(COLORREF colour, const QFont& font) const {
        QImage image(link->size(), QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setFont(font);
        painter.setPen(ToQColor(colour));
        painter.drawText(image.rect(), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                         link->text());
        return image;
    }

    QImage Picture() const {
        QImage image(link->size(), QImage::Format_RGB32);
        image.fill(Qt::white);
        // With empty flags Qt adds no widget background, so a button face or frame painted by the
        // link would show up against the white.
        link->render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
        return image;
    }

    void Enter() {
        // The points are the local, window and global positions. The link sits at (10, 10), so its
        // local (5, 5) is (15, 15) in the dialog.
        QEnterEvent enter(QPointF(5, 5), QPointF(15, 15), QPointF(15, 15));
        QCoreApplication::sendEvent(link, &enter);
    }

    void Leave() {
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(link, &leave);
    }

    QDialog dialog;
    CURLLinkButton* link;
};

TEST_F(LinkButtonTest, DrawsBoldUnderlined14PixelTextInTheLinkColourWithoutAFace) {
    const QFont font = link->LinkFont();
    EXPECT_EQ(font.pixelSize(), 14);
    EXPECT_EQ(font.weight(), QFont::ExtraBold);
    EXPECT_TRUE(font.underline());
    EXPECT_EQ(Picture(), Expected(link->NormalColor(), font));
    EXPECT_EQ(link->cursor().shape(), Qt::PointingHandCursor);
}

TEST_F(LinkButtonTest, HoverTurnsToTheHoverColourAndLeaveBackToNormalOrVisited) {
    // Equal colours would let the hover checks pass without any change of state.
    ASSERT_NE(link->HoverColor(), link->NormalColor());
    Enter();
    EXPECT_EQ(Picture(), Expected(link->HoverColor(), link->LinkFont()));
    Leave();
    EXPECT_EQ(Picture(), Expected(link->NormalColor(), link->LinkFont()));

    link->SetVisited(true);
    EXPECT_EQ(link->VisitedColor(), RGB(128, 0, 128));
    EXPECT_EQ(Picture(), Expected(RGB(128, 0, 128), link->LinkFont()));
    Enter();
    EXPECT_EQ(Picture(), Expected(link->HoverColor(), link->LinkFont()))
        << "hover wins over visited";
    Leave();
    EXPECT_EQ(Picture(), Expected(RGB(128, 0, 128), link->LinkFont()));
}

TEST_F(LinkButtonTest, DisabledLinkDrawsInGreyWithoutTheLinkFont) {
    link->setEnabled(false);
    EXPECT_EQ(Picture(), Expected(link->DisabledColor(), link->font()));
    // Shows that the two fonts give different pictures, so the match above really proves that the
    // link font is not used.
    EXPECT_NE(Picture(), Expected(link->DisabledColor(), link->LinkFont()));
}

TEST_F(LinkButtonTest, SpaceAndEnterNeitherTriggerTheLinkNorReachTheDefaultButton) {
    auto* ok = new QPushButton(QStringLiteral("OK"), &dialog);
    // A QDialog clicks its default button when Return or Enter reaches it unhandled. A click on OK
    // would therefore reveal that the link let the key through.
    ok->setDefault(true);
    dialog.show();
    link->setFocus();
    QSignalSpy linkClicks(link, &QPushButton::clicked);
    QSignalSpy okClicks(ok, &QPushButton::clicked);
    for (Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter}) {
        QTest::keyClick(link, key);
    }
    EXPECT_EQ(linkClicks.count(), 0);
    EXPECT_EQ(okClicks.count(), 0);
    EXPECT_TRUE(dialog.isVisible());
}

TEST_F(LinkButtonTest, ClickOpensTheTargetThroughTheShellAndMarksTheLinkVisited) {
    // Has to exist before the click, since its constructor installs it as the desktop shell; it
    // uninstalls itself when the test ends.
    test::RecordingShell shell;
    link->SetTarget(QStringLiteral("mailto:sales@pelorin.com"));
    dialog.show();
    QTest::mouseClick(link, Qt::LeftButton);
    // The recorded string is the one given to SetTarget, not the text the link was constructed
    // with.
    EXPECT_EQ(shell.Opened(), QStringList{QStringLiteral("mailto:sales@pelorin.com")});
    EXPECT_TRUE(link->IsVisited());
}

}  // namespace
}  // namespace kelvaro
