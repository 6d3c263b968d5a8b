// Takes the README's and the help manual's pictures of a repair run in real X
// windows: the main window with the archives chosen, the preview listing the
// entries recovered from a damaged archive, and the completion dialog.
//   kelvaro_repair_screenshots <main.png> <preview.png> <completion.png>
// Run it under Xvfb (scripts/repair-screenshots.sh). The archives, the
// installation and the destination live in a temporary folder.

#include <QApplication>
#include <QItemSelectionModel>
#include <QScreen>
#include <QTableView>
#include <QTimer>
#include <cstdio>
#include <fstream>

#include "app/calvent_dlg.h"
#include "controls/application_end.h"
#include "controls/prompts.h"
#include "platform/settings.h"
#include "saving/preview_dialog.h"
#include "saving/repair_run.h"
#include "saving/view_log_dialog.h"
#include "tests/analysis/installed_settings.h"
#include "tests/saving/support/repair_run_driver.h"
#include "tests/support/zip_writer.h"

namespace {

using namespace kelvaro;

// Says yes to everything and saves into the one destination folder.
class AgreeingPrompts final : public Prompts {
  public:
    explicit AgreeingPrompts(QString folder) : folder_(std::move(folder)) {}
    // Only a Yes/No box gets Yes and every other kind gets Ok, so a question put through Prompts
    // never waits for a user.
    Answer ask(const QString&, const QString&, MessageIcon, MessageButtons buttons) override {
        return buttons == MessageButtons::YesNo ? Answer::Yes : Answer::Ok;
    }
    // Empty because main hands the archives straight to the window through AddSourceFiles.
    QStringList chooseFilesToOpen(const OpenFilesRequest&) override { return {}; }
    std::optional<QString> chooseFolder(const FolderRequest&) override { return folder_; }

  private:
    QString folder_;
};

// `damaged`: bytes before the first header, as a broken download leaves them,
// and the central directory cut off.
std::string ProjectArchive(bool damaged) {
    // Five folders of ten files make 50 entries, and seed counts them from 1 to 50, so a repeated
    // call gives the same names and sizes.
    const char* folders[] = {"Reports/2025", "Reports/2026", "Drawings", "Contracts", "Photos"};
    const char* files[] = {"summary.txt", "budget.csv", "minutes.txt", "plan.doc",  "site.jpg",
                           "notes.txt",   "index.htm",  "survey.csv",  "draft.doc", "cover.png"};
    test::ZipWriter writer;
    unsigned seed = 1;
    for (const char* folder : folders) {
        for (const char* file : files) {
            // Multiplied first, then reduced: seed 1 gives 700 + 40 = 740 bytes and seed 50 gives
            // 35000 + 40 = 35040. The product stays below 90000 for all 50 entries, so the sizes
            // rise steadily.
            const auto size = std::size_t{700} * seed % 90000 + 40;
            const bool text =
                std::string(file).ends_with(".txt") || std::string(file).ends_with(".csv");
            std::string data = text ? std::string(size, 'a') : test::RandomBytes(size, 7 * seed);
            // Method 8 is deflate and 0 is stored: runs of one letter shrink well, random bytes
            // would gain nothing.
            writer.Add(std::string(folder) + "/" + file, data, text ? 8 : 0);
            ++seed;
        }
    }
    const std::string whole = writer.Build();
    if (!damaged) return whole;
    // The cut takes the end record and the tail of the central directory. Fifty directory records
    // of at least 46 bytes each come to 2300, more than the 1500 removed, so the entries' own
    // headers and data stay whole.
    return std::string(600'000, 'P') + whole.substr(0, whole.size() - 1500);
}

void GrabAround(const QWidget& window, const QString& file) {
    // The frame geometry includes the title bar and borders. They belong to the window manager, so
    // the picture is taken from the screen and not from the widget, and whatever overlaps the
    // window would show in it.
    const QRect area = window.frameGeometry();
    const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(),
                                                                      area.width(), area.height());
    if (!shot.save(file, "PNG")) std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
}

// Lets the X server draw what was just shown.
void Settle(int milliseconds) {
    test::ProcessEventsFor(std::chrono::milliseconds(milliseconds));
}

}  // namespace

int main(int argc, char** argv) {
    // Constructed before the count is checked, because QApplication takes its own options out of
    // argc and argv.
    QApplication application(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <main.png> <preview.png> <completion.png>\n", argv[0]);
        return 2;
    }
    const QString mainShot = QString::fromLocal8Bit(argv[1]);
    const QString previewShot = QString::fromLocal8Bit(argv[2]);
    const QString completionShot = QString::fromLocal8Bit(argv[3]);

    test::InstalledSettings installation;
    // Paths that read well in the pictures.
    const auto demo = std::filesystem::temp_directory_path() / "Kelvaro demo";
    // Clears what an interrupted run may have left, so that old files do not turn up in the
    // destination.
    std::filesystem::remove_all(demo);
    const auto folder = demo / "Recovered";
    std::filesystem::create_directories(folder);
    QStringList archives;
    // The damaged archive stands second, and the second preview is the one pictured below.
    for (const char* name : {"Site survey.zip", "Project archive.zip", "Old mail.zip"}) {
        const auto archive = demo / name;
        const std::string bytes = ProjectArchive(std::string(name) == "Project archive.zip");
        // The temporary stream closes at the end of this statement, so the archive is complete on
        // disk before its path is listed.
        std::ofstream(archive, std::ios::binary)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        archives << QString::fromStdString(archive.native());
    }
    AgreeingPrompts prompts(QString::fromStdString(folder.native()));
    InstallPrompts(&prompts);

    CCalventDlg mainWindow(platform::ReadSetting(platform::FilePath), StartupSplash::Skip,
                           RunRepair);
    mainWindow.move(40, 30);
    test::RepairRunDriver driver;
    // Steps are only queued here; they start to run once driver.Run polls them from the event
    // loop.
    driver.Then(
        "main window shown", [&] { return mainWindow.isVisible(); },
        [&] {
            // The picture is taken before the click, which sets the repair going and brings up the
            // next dialogs.
            mainWindow.AddSourceFiles(archives);
            Settle(800);
            GrabAround(mainWindow, mainShot);
            test::Button(mainWindow, 1005)->click();
        });
    driver.Then("first analysed", test::PreviewIdle,
                [] { test::Button(*CurrentPreview(), 1014)->click(); });
    driver.Then("second analysed", test::PreviewIdle, [&] {
        CPreview& preview = *CurrentPreview();
        preview.move(40, 30);
        QTableView& list = preview.List();
        for (int row : {3, 4, 5}) list.selectRow(row);
        // Select adds to the present selection instead of clearing it, and Rows widens the one
        // index to its whole row.
        list.selectionModel()->select(list.model()->index(4, 0),
                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
        Settle(800);
        GrabAround(preview, previewShot);
        test::Button(preview, 1016)->click();
    });
    driver.OnShown<CViewLog>([&](CViewLog& completion) {
        // The hook is called from inside the show event, before the dialog has been drawn. The
        // timer puts the work off until the event loop runs again, and with the dialog as its
        // context it is dropped if the dialog goes first.
        QTimer::singleShot(0, &completion, [&] {
            completion.move(40, 30);
            Settle(800);
            GrabAround(completion, completionShot);
            EndApplication();
        });
    });
    driver.Run([&] { mainWindow.RunModal(); }, std::chrono::seconds(60));
    // The installed pointer refers to a local object, so it is taken back before main returns.
    InstallPrompts(nullptr);
    std::filesystem::remove_all(demo);
    return 0;
}
