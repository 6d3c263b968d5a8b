/*
 * Checks that a picture turns into a window shape holding exactly the pixels that differ from the
 * key colour, and that a splash window uses such a shape. Small pictures are built from text rows;
 * the shape tests convert them directly, while two window tests save them as BMP files and load
 * them through SetBitmap. The window tests follow one order: Create, SetBitmap, Show, then Hide or
 * the timeout. The splash then deletes itself, which a QPointer makes visible.
 */
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTest>

#include "controls/splash_screen_ex.h"
#include "controls/splash_shape.h"
#include "tests/support/temp_dir.h"

namespace kelvaro {
namespace {

const QRgb kKey = qRgb(255, 0, 240);
const QRgb kInk = qRgb(20, 90, 120);

// A picture from rows of '#' (opaque) and '.' (key colour).
QImage Picture(const std::vector<std::string>& rows) {
    // The width comes from the first row, so there must be at least one row and the others must be
    // no shorter. The constructor leaves the pixels uninitialised; the loops below set each of
    // them.
    QImage image(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()),
                 QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            image.setPixel(
                x, y, rows[static_cast<size_t>(y)][static_cast<size_t>(x)] == '#' ? kInk : kKey);
        }
    }
    return image;
}

void ExpectShapeIsTheOpaquePixels(const QRegion& shape, const QImage& picture) {
    // The loops run one pixel past every side, so a shape that spills over the picture's edge
    // fails too. For a 4x2 picture, x runs from -1 to 4 and y from -1 to 2.
    for (int y = -1; y <= picture.height(); ++y) {
        for (int x = -1; x <= picture.width(); ++x) {
            // The bounds test comes first because pixel() may not be called with coordinates
            // outside the image.
            const bool opaque = picture.rect().contains(x, y) && picture.pixel(x, y) != kKey;
            EXPECT_EQ(shape.contains(QPoint(x, y)), opaque) << "pixel " << x << "," << y;
        }
    }
}

TEST(SplashShapeTest, ShapeIsExactlyThePixelsThatDifferFromTheKey) {
    const std::vector<std::vector<std::string>> pictures{
        // Border all key: no rectangular edge anywhere.
        {"......", ".####.", ".#..#.", ".####.", "......"},
        // No key pixel at all: the full rectangle.
        {"####", "####", "####"},
        // Opaque last column right after a key pixel, and a key last column.
        {"##.#", "###.", ".#.#", "...."},
        {"#"},
    };
    for (const auto& rows : pictures) {
        const QImage picture = Picture(rows);
        ExpectShapeIsTheOpaquePixels(ShapeFromPicture(picture, kKey), picture);
    }
    // An empty symmetric difference means that both regions cover the same area.
    EXPECT_TRUE(
        ShapeFromPicture(Picture({"####", "####"}), kKey).xored(QRegion(0, 0, 4, 2)).isEmpty());
}

TEST(SplashShapeTest, OnlyExactEqualityIsTransparent) {
    QImage picture = Picture({"..", ".."});
    // One step of blue away from the key is enough to make this pixel opaque, so a tolerant
    // comparison would lose it.
    picture.setPixel(1, 1, qRgb(255, 0, 239));
    EXPECT_EQ(ShapeFromPicture(picture, kKey), QRegion(1, 1, 1, 1));
    EXPECT_TRUE(ShapeFromPicture(QImage(), kKey).isEmpty());
}

TEST(SplashScreenTest, BitmapShapesTheWindowAndCentresIt) {
    test::TempDir folder;
    const QImage picture = Picture({"..##..", ".####.", "######", ".####.", "..##.."});
    const QString path = QString::fromStdString((folder / "Flash.bmp").string());
    ASSERT_TRUE(picture.save(path, "BMP"));

    // The splash lives on the heap because it deletes itself; the QPointer turns null when that
    // happens.
    QPointer<CSplashScreenEx> splash = new CSplashScreenEx;
    ASSERT_TRUE(splash->Create(nullptr, 0,
                               SplashStyle::FadeIn | SplashStyle::FadeOut | SplashStyle::Centre));
    ASSERT_TRUE(splash->SetBitmap(path, 255, 0, 240));
    ExpectShapeIsTheOpaquePixels(splash->mask(), picture);

    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(splash->Position(), QPoint(screen.x() + (screen.width() - 6) / 2,
                                         screen.y() + (screen.height() - 5) / 2));

    splash->Show();
    EXPECT_TRUE(splash->isVisible());
    EXPECT_EQ(splash->geometry(), QRect(splash->Position(), QSize(6, 5)));
    // Above other windows, no taskbar entry, never the focus.
    EXPECT_EQ(splash->windowType(), Qt::SplashScreen);
    EXPECT_TRUE(splash->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(splash->windowFlags() & Qt::WindowDoesNotAcceptFocus);
    EXPECT_TRUE(splash->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_EQ(splash->focusPolicy(), Qt::NoFocus);

    splash->Hide();
    // No event loop runs here, so the posted deletion has to be delivered by hand before the
    // pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(splash.isNull()) << "a hidden splash deletes itself";
}

TEST(SplashScreenTest, MissingPictureShowsNothing) {
    QPointer<CSplashScreenEx> splash = new CSplashScreenEx;
    splash->Create(nullptr, 0, SplashStyle::Centre);
    EXPECT_FALSE(splash->SetBitmap(QStringLiteral("/nonexistent/Flash.bmp"), 255, 0, 240));
    splash->Show();
    EXPECT_FALSE(splash->isVisible());
    // Centring was requested, but without a picture there is no size to centre, and the position
    // stays at the origin.
    EXPECT_EQ(splash->Position(), QPoint(0, 0));
    splash->Hide();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(splash.isNull());
}

TEST(SplashScreenTest, TimeoutHidesAndDeletesTheSplash) {
    test::TempDir folder;
    const QString path = QString::fromStdString((folder / "Flash.bmp").string());
    ASSERT_TRUE(Picture({"##"}).save(path, "BMP"));
    QPointer<CSplashScreenEx> splash = new CSplashScreenEx;
    splash->Create(nullptr, 20, 0);
    ASSERT_TRUE(splash->SetBitmap(path, -1, 0, 0));
    EXPECT_TRUE(splash->mask().isEmpty()) << "-1 asks for no shape";
    splash->Show();
    // Waiting processes events, which lets the timeout fire. Each poll delivers pending deletions
    // before it looks at the pointer.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return splash.isNull();
    }));
}

}  // namespace
}  // namespace kelvaro
