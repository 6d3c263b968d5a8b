#pragma once

// The picture window shown while the main window is being built: frameless,
// above other windows, without a taskbar entry and without taking the focus,
// cut to the picture's pixels that differ from the key colour, fading in and
// out where the platform can, and deleting itself once hidden.
//
// Use: new CSplashScreenEx; Create(); SetBitmap(); Show(); ... Hide(). After
// Hide() (or the timeout) the object is gone and must not be used again.

#include <QImage>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace kelvaro {

namespace SplashStyle {
inline constexpr unsigned FadeIn = 0x01;
inline constexpr unsigned FadeOut = 0x02;
inline constexpr unsigned DropShadow = 0x04;  // left to the window manager here
inline constexpr unsigned Centre = 0x08;
}  // namespace SplashStyle

class CSplashScreenEx : public QWidget {
    Q_OBJECT
  public:
    CSplashScreenEx();

    // Stores the parent (not owned; the splash is a window of its own), the
    // self-hiding timeout (0 = none) and the style bits.
    bool Create(QWidget* parent, unsigned timeoutMs, unsigned style);
    // Loads the picture (BMP) and, unless any of red, green, blue is -1, shapes
    // the window to the pixels that differ from RGB(red, green, blue). False
    // and nothing changed when the file cannot be read.
    bool SetBitmap(const QString& path, short red, short green, short blue);
    // Shows the window at its place; a fade-in returns when it has finished.
    void Show();
    // Hides the window (fading out where possible) and deletes the object.
    void Hide();

    QPoint Position() const { return position_; }
    const QImage& Picture() const { return picture_; }
    // Whether this platform can fade windows in and out.
    static bool FadeAvailable();

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void Fade(double from, double to, int durationMs);

    QPointer<QWidget> parent_;
    QImage picture_;
    QPoint position_;
    unsigned timeoutMs_ = 2000;
    unsigned style_ = 0;
    QTimer timeout_;
    bool hiding_ = false;
};

}  // namespace kelvaro
