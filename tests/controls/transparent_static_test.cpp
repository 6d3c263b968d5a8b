/*
 * Checks that text labels without a background of their own replace old text cleanly over a
 * patterned parent. The main helper builds a new parent and label, sets a series of texts and
 * grabs the result, so that two histories ending in the same text can be compared as images. The
 * typed tests run for both label classes; the last test covers the background snapshot that only
 * the second class exposes.
 */
#include "controls/transparent_static.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QTest>

#include "controls/dialog_units.h"
#include "controls/transparent_static2.h"

namespace kelvaro {
namespace {

// A parent that paints a busy background, so any remains of old text or any
// filled box under the text would show.
class PatternedParent : public QWidget {
  public:
    PatternedParent() {
        setFont(DialogFont());
        resize(320, 60);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        // Solid stripes: exact pixels wherever the picture is drawn from.
        QPainter painter(this);
        for (int x = 0; x < width(); x += 6) {
            painter.fillRect(x, 0, 6, height(),
                             (x / 6) % 2 ? QColor(250, 220, 120) : QColor(90, 160, 220));
        }
    }
};

template <class Static>
QImage ParentAfterTexts(const QStringList& texts) {
    PatternedParent parent;
    auto* label = new Static(&parent);
    label->setGeometry(10, 20, 300, 20);
    parent.show();
    // The texts are set after show(), so each one replaces text on a label that is already
    // visible.
    for (const QString& text : texts) label->SetWindowText(text);
    return parent.grab().toImage();
}

template <class Static>
class TransparentStaticTest : public ::testing::Test {};

using StaticKinds = ::testing::Types<CTransparentStatic, CTransparentStatic2>;
TYPED_TEST_SUITE(TransparentStaticTest, StaticKinds);

TYPED_TEST(TransparentStaticTest, ShorterTextLeavesNoRemainsOfTheLongerOne) {
    const QString longer = QStringLiteral("/home/ada/Archives/a-rather-long-archive-name.zip");
    const QString shorter = QStringLiteral("b.zip");
    const QImage afterBoth = ParentAfterTexts<TypeParam>({longer, shorter});
    EXPECT_EQ(afterBoth, ParentAfterTexts<TypeParam>({shorter}));
    // Guards the check above, which would also pass if the label drew nothing at all.
    EXPECT_NE(afterBoth, ParentAfterTexts<TypeParam>({longer}));
}

TYPED_TEST(TransparentStaticTest, TextSitsOnTheParentsBackgroundWithoutABox) {
    const QImage withText = ParentAfterTexts<TypeParam>({QStringLiteral("7")});
    const QImage without = ParentAfterTexts<TypeParam>({QString()});
    // Far from the one digit, the parent's background is untouched.
    EXPECT_EQ(withText.copy(100, 20, 200, 20), without.copy(100, 20, 200, 20));
}

TEST(TransparentStatic2Test, KeepsTheBackgroundItFoundAtItsFirstPaint) {
    PatternedParent parent;
    auto* label = new CTransparentStatic2(&parent);
    label->setGeometry(10, 20, 300, 20);
    // Creating and placing the label must not take the snapshot, because the parent has not
    // painted anything yet.
    EXPECT_FALSE(label->HasBackgroundSnapshot());
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    label->SetWindowText(QStringLiteral("1"));
    EXPECT_TRUE(label->HasBackgroundSnapshot());
    // Ten further texts reuse the snapshot. If any of them had leaked into it, the final picture
    // would differ from that of a label that only ever showed "3".
    for (int i = 2; i < 12; ++i) label->SetWindowText(QString::number(i));
    label->SetWindowText(QStringLiteral("3"));
    const QImage a = parent.grab().toImage();
    const QImage b = ParentAfterTexts<CTransparentStatic2>({"3"});
    EXPECT_EQ(a, b);
}

}  // namespace
}  // namespace kelvaro
