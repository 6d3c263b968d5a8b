/*
 * Shows a picture in a frameless window that is configured first, then shown, and that deletes
 * itself once hidden. Create() stores the style bits that SetBitmap() reads for centring and that
 * Show() and Hide() read for fading, so it has to run before them. A fade waits in a nested event
 * loop, so timers and other events are still handled while Show() or Hide() has not yet returned.
 */
#include "controls/splash_screen_ex.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScreen>

#include "controls/splash_shape.h"

namespace kelvaro {

CSplashScreenEx::CSplashScreenEx()
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::WindowDoesNotAcceptFocus) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
    timeout_.setSingleShot(true);
    connect(&timeout_, &QTimer::timeout, this, &CSplashScreenEx::Hide);
}

bool CSplashScreenEx::Create(QWidget* parent, unsigned timeoutMs, unsigned style) {
    parent_ = parent;
    timeoutMs_ = timeoutMs;
    style_ = style;
    return true;
}

bool CSplashScreenEx::SetBitmap(const QString& path, short red, short green, short blue) {
    QImage picture;
    if (!picture.load(path, "BMP")) return false;
    picture_ = picture;

    if (style_ & SplashStyle::Centre) {
        const QScreen* screen = QGuiApplication::primaryScreen();
        const QRect area = screen ? screen->availableGeometry() : QRect();
        // With an available area 1920 wide starting at 0, a picture 400 wide lands at x = 760.
        position_ = QPoint(area.x() + (area.width() - picture_.width()) / 2,
                           area.y() + (area.height() - picture_.height()) / 2);
    }
    if (red != -1 && green != -1 && blue != -1) {
        setMask(ShapeFromPicture(picture_, qRgb(red, green, blue)));
        update();
    }
    return true;
}

bool CSplashScreenEx::FadeAvailable() {
    // Offscreen and minimal platforms have no compositor to blend with.
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

void CSplashScreenEx::Fade(double from, double to, int durationMs) {
    QPropertyAnimation fade(this, "windowOpacity");
    fade.setDuration(durationMs);
    fade.setStartValue(from);
    fade.setEndValue(to);
    QEventLoop loop;
    connect(&fade, &QPropertyAnimation::finished, &loop, &QEventLoop::quit);
    fade.start();
    // Returns only after the animation has finished, so the local objects outlive it; user input
    // is held back, but timers still fire.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

void CSplashScreenEx::Show() {
    // A splash without a picture has size 0 x 0 and shows nothing.
    if (picture_.isNull()) return;
    setGeometry(QRect(position_, picture_.size()));
    if ((style_ & SplashStyle::FadeIn) && FadeAvailable()) {
        // Must precede show(), or the picture would flash up at full opacity before the first
        // animation step.
        setWindowOpacity(0.0);
        show();
        Fade(0.0, 1.0, 500);
    } else {
        show();
    }
    // Started after the fade-in, so a 2000 ms timeout hides the window about 2500 ms after a
    // fading Show() began.
    if (timeoutMs_ != 0) timeout_.start(static_cast<int>(timeoutMs_));
}

void CSplashScreenEx::Hide() {
    if (hiding_) return;  // the timer and the creator may both ask
    // Set before the fade, whose event loop can deliver a second Hide() while this one is still
    // waiting.
    hiding_ = true;
    timeout_.stop();
    if ((style_ & SplashStyle::FadeOut) && FadeAvailable() && isVisible()) {
        Fade(windowOpacity(), 0.0, 200);
    }
    hide();
    // Deferred because this may be running inside the signal of timeout_, which is a member of the
    // object being deleted.
    deleteLater();
}

void CSplashScreenEx::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(0, 0, picture_);
}

}  // namespace kelvaro
