// Shows one dialog of the program (or a sample holding every custom control,
// or the splash) in a real window, and optionally writes a screenshot of it:
//   kelvaro_skin_preview <main|about|analysis|preview|file-saving|view-log|sample|splash>
//                        [--screenshot file.png] [--delay ms]

#include <QApplication>
#include <QScreen>
#include <QTimer>
#include <cstdio>
#include <map>
#include <memory>

#include "controls/skin_preview/sample_dialog.h"
#include "controls/splash_screen_ex.h"
#include "resources/fixed_texts.h"

namespace {

using namespace kelvaro;

// Returns null for an unknown name, which main reports. The sample is handled apart from the map
// because it has a class of its own that fills itself; the other names give a plain CSkinnedDialog
// built from the template id and then filled.
std::unique_ptr<CSkinnedDialog> MakeDialog(const QString& name) {
    static const std::map<QString, int> ids{
        {QStringLiteral("main"), DialogId::Main},
        {QStringLiteral("about"), DialogId::About},
        {QStringLiteral("analysis"), DialogId::Analysis},
        {QStringLiteral("preview"), DialogId::Preview},
        {QStringLiteral("file-saving"), DialogId::FileSaving},
        {QStringLiteral("view-log"), DialogId::ViewLog},
    };
    if (name == QStringLiteral("sample")) return std::make_unique<skin_preview::SampleDialog>();
    const auto found = ids.find(name);
    if (found == ids.end()) return nullptr;
    auto dialog = std::make_unique<CSkinnedDialog>(found->second);
    skin_preview::FillWithSampleContent(*dialog);
    return dialog;
}

// Grabs what the X server shows around the window (the desktop behind a shaped
// window included), with a margin.
void GrabScreenAndQuit(const QWidget* window, const QString& file) {
    // The frame's geometry takes in the window manager's title bar and borders. A frame at (24,
    // 24), where main moves the dialog, puts the corner of the area at (0, 0), so the margin just
    // fits on the screen.
    const QRect area = window->frameGeometry().adjusted(-24, -24, 24, 24);
    // Window id 0 means the whole screen. Grabbing the window itself would leave out what shows
    // around it.
    const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(),
                                                                      area.width(), area.height());
    if (!shot.save(file, "PNG")) std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
    // Quits after a failed save too, so that the program does not stay open waiting for someone to
    // close it.
    QApplication::quit();
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() < 2) {
        std::fprintf(stderr, "usage: %s <dialog> [--screenshot file.png] [--delay ms]\n", argv[0]);
        return 2;
    }
    const QString name = arguments.at(1);
    const qsizetype shotIndex = arguments.indexOf(QStringLiteral("--screenshot"));
    // value() gives an empty string when the option is the last argument, and no screenshot is
    // then taken.
    const QString screenshot = shotIndex > 0 ? arguments.value(shotIndex + 1) : QString();
    const qsizetype delayIndex = arguments.indexOf(QStringLiteral("--delay"));
    // Milliseconds: 800 without the option, and 0 when its number is missing or malformed, because
    // toInt then returns 0.
    const int delay = delayIndex > 0 ? arguments.value(delayIndex + 1).toInt() : 800;

    // Declared after the application, so the dialog is destroyed before it, as widgets must be.
    std::unique_ptr<CSkinnedDialog> dialog;
    QWidget* window = nullptr;
    if (name == QStringLiteral("splash")) {
        auto* splash = new CSplashScreenEx;  // deletes itself when hidden
        splash->Create(nullptr, 0, SplashStyle::FadeIn | SplashStyle::Centre);
        // The key colour must equal the one DrawSplashArt paints outside the card, or the surround
        // would stay visible.
        splash->SetBitmap(QString::fromStdString(SkinFile(SplashSkinFile).string()), 255, 0, 240);
        splash->Show();
        window = splash;
    } else {
        dialog = MakeDialog(name);
        if (!dialog) {
            std::fprintf(stderr, "unknown dialog %s\n", qPrintable(name));
            return 2;
        }
        dialog->move(24, 24);
        dialog->show();
        window = dialog.get();
    }
    if (!screenshot.isEmpty()) {
        // The timer can fire only once exec runs below, after the window has been shown.
        QTimer::singleShot(delay, [window, screenshot] { GrabScreenAndQuit(window, screenshot); });
    }
    return QApplication::exec();
}
