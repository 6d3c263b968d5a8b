// Draws the skin bitmaps of the program into the folder given as the only
// argument. Run at build time under Qt's offscreen platform.

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <cstdio>
#include <vector>

#include "controls/application_icon.h"
#include "controls/skin_art/dialog_art.h"
#include "controls/skin_art/splash_art.h"
#include "resources/fixed_texts.h"

namespace {

using kelvaro::DluRect;
using kelvaro::skin_art::DialogArt;
namespace DialogId = kelvaro::DialogId;

// One bitmap to write: its file name, with the leading separator that Save strips, and the art
// drawn into it.
struct SkinFile {
    std::string_view name;
    DialogArt art;
};

// Bands end above the first controls; panels sit behind groups of controls.
std::vector<SkinFile> DialogSkins() {
    // Panels are left, top, width and height in dialog units. In the main dialog the band ends at
    // 46 and the panels cover 52 to 174, 177 to 254 and 258 to 284, so a control moved in its
    // template may need its panel moved here.
    return {
        {kelvaro::MainSkinFile,
         {DialogId::Main,
          QStringLiteral("Repair damaged ZIP archives"),
          46,
          {DluRect{6, 52, 472, 122}, DluRect{6, 177, 472, 77}, DluRect{6, 258, 472, 26}}}},
        {kelvaro::AboutSkinFile,
         {DialogId::About, QStringLiteral("About this program"), 36, {DluRect{40, 62, 186, 58}}}},
        {kelvaro::AnalysisSkinFile,
         {DialogId::Analysis,
          QStringLiteral("Analysing the archive"),
          30,
          {DluRect{30, 33, 154, 35}}}},
        {kelvaro::PreviewSkinFile,
         {DialogId::Preview,
          QStringLiteral("Recovered entries"),
          46,
          {DluRect{7, 52, 470, 204}, DluRect{7, 258, 470, 26}}}},
        {kelvaro::FileSavingSkinFile,
         {DialogId::FileSaving,
          QStringLiteral("Saving the recovered files"),
          38,
          {DluRect{8, 45, 284, 46}, DluRect{8, 94, 284, 60}}}},
        {kelvaro::ViewLogSkinFile,
         {DialogId::ViewLog, QStringLiteral("Repair finished"), 32, {DluRect{14, 40, 192, 42}}}},
    };
}

// The name must not be empty, as substr(1) would throw. A failure is reported here and returned,
// so the caller can go on with the other files.
bool Save(const QImage& image, const QDir& folder, std::string_view name) {
    // The names begin with the separator; drop it to join them to the folder.
    const QString file =
        folder.filePath(QString::fromUtf8(name.substr(1).data(), qsizetype(name.size() - 1)));
    if (image.save(file, "BMP")) return true;
    std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
    return false;
}

// The application icon into an icon theme folder: <size>x<size>/apps/kelvaro.png.
bool SaveIcons(const QDir& theme) {
    bool written = true;
    for (int size : kelvaro::ApplicationIconSizes) {
        // arg replaces both markers, so size 48 gives 48x48/apps.
        const QString apps = QStringLiteral("%1x%1/apps").arg(size);
        const QString file = theme.filePath(apps + QStringLiteral("/kelvaro.png"));
        // save does not create folders, so mkpath comes first; it also succeeds when the folder
        // exists.
        if (!theme.mkpath(apps) || !kelvaro::DrawApplicationIcon(size).save(file, "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
            // The loop goes on, so one run reports each size that failed.
            written = false;
        }
    }
    return written;
}

}  // namespace

int main(int argc, char** argv) {
    // Must exist before anything is drawn, because fonts and pixmaps need it.
    QGuiApplication application(argc, argv);
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: %s <skin folder> [<icon theme folder>]\n", argv[0]);
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    // The path "." creates the folder itself, with its missing parents.
    if (!folder.mkpath(QStringLiteral("."))) return 1;

    bool written = Save(kelvaro::skin_art::DrawSplashArt(), folder, kelvaro::SplashSkinFile);
    for (const SkinFile& skin : DialogSkins()) {
        // Save stands left of && so that it runs even after an earlier failure; the other way
        // round, the remaining files would be skipped.
        written = Save(kelvaro::skin_art::DrawDialogArt(skin.art), folder, skin.name) && written;
    }
    if (argc == 3) written = SaveIcons(QDir(QString::fromLocal8Bit(argv[2]))) && written;
    // The exit status is 0 when all was written, 1 when something could not be, and 2 for wrong
    // usage.
    return written ? 0 : 1;
}
