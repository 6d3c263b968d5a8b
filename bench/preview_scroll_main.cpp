// Shows the preview of one archive as a repair run does (its analysis
// included), then scrolls the entry list from top to bottom as a user dragging
// the scroll bar would, and reports the longest stall of the event loop while
// it scrolls: the longest time between two beats of a timer that beats every
// few milliseconds, less that interval. Run under the offscreen platform:
//
//   QT_QPA_PLATFORM=offscreen kelvaro_preview_scroll_bench ARCHIVE [STEPS]
//
// STEPS (default 2000) is how many positions the scroll passes through; the
// first and last pages are scrolled through row by row on top of them.
#include <sys/resource.h>
#include <time.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iomanip>
#include <iostream>

#include "analysis/progress_bar_dialog.h"
#include "analysis/run_state.h"
#include "bench/worker_runs.h"
#include "controls/application_end.h"
#include "engine/scan/repair_state.h"
#include "saving/file_save_dialog.h"
#include "saving/preview_dialog.h"
#include "saving/repair_run.h"

namespace kelvaro::bench {
namespace {

constexpr int kBeatMs = 5;
constexpr int kStepMs = 16;  // a scroll position every frame of a 60 Hz screen
constexpr int kRowsByRow = 40;

// On a loaded machine a stall may be another program's time slice: the CPU
// time tells how much of the run was this program's own work.
double CpuSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The CPU time of the interface thread so far, in milliseconds.
double ThreadCpuMs() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1000 + static_cast<double>(now.tv_nsec) / 1e6;
}

// The analysed preview, once it is up and no other dialog of the run is.
CPreview* IdlePreview() {
    CPreview* preview = CurrentPreview();
    if (preview == nullptr || !preview->isVisible() || CurrentAnalysisDialog() != nullptr ||
        CurrentFileSaveDialog() != nullptr) {
        return nullptr;
    }
    const auto* back = preview->findChild<QPushButton*>("1015");
    return back != nullptr && back->isEnabled() ? preview : nullptr;
}

// The scroll positions in the order they are visited: the first rows one by
// one, then evenly spread steps to the bottom, then the last rows one by one.
std::vector<int> ScrollPositions(int maximum, int steps) {
    std::vector<int> positions;
    for (int row = 0; row <= std::min(kRowsByRow, maximum); ++row) positions.push_back(row);
    for (int step = 1; step <= steps; ++step) {
        positions.push_back(static_cast<int>(static_cast<long long>(maximum) * step / steps));
    }
    for (int row = std::max(0, maximum - kRowsByRow); row <= maximum; ++row) {
        positions.push_back(row);
    }
    return positions;
}

class ScrollRun : public QObject {
  public:
    explicit ScrollRun(int steps) : steps_(steps) {
        connect(&wait_, &QTimer::timeout, this, [this] { StartWhenIdle(); });
        connect(&beat_, &QTimer::timeout, this, [this] { Beat(); });
        connect(&step_, &QTimer::timeout, this, [this] { Step(); });
        wait_.start(10);
        beat_.setTimerType(Qt::PreciseTimer);
        step_.setTimerType(Qt::PreciseTimer);
    }

    void Print(std::ostream& out) const {
        out << std::fixed << std::setprecision(1) << "rows in the preview: " << rows_
            << "\nfrom the run's start to the analysed preview: " << untilShown_ * 1000
            << " ms\nscroll positions visited: " << visited_ << " in " << scrollSeconds_ * 1000
            << " ms\nlongest event-loop stall while scrolling: " << longestStall_
            << " ms (goal: under 100 ms), after scroll position " << longestAt_ << ", of which "
            << longestCpu_ << " ms on the interface thread's CPU; stalls over 50 ms: " << over50_
            << ", over 100 ms: " << over100_ << " of " << beats_ << " beats\n"
            << "CPU time of the whole run (user+sys): " << CpuSeconds() * 1000 << " ms\n";
    }

  private:
    void StartWhenIdle() {
        CPreview* preview = IdlePreview();
        if (preview == nullptr) return;
        wait_.stop();
        untilShown_ = static_cast<double>(run_.elapsed()) / 1000;
        list_ = &preview->List();
        rows_ = preview->RowCount();
        positions_ = ScrollPositions(list_->verticalScrollBar()->maximum(), steps_);
        scroll_.start();
        lastBeat_.start();
        lastCpu_ = ThreadCpuMs();
        beat_.start(kBeatMs);
        step_.start(kStepMs);
    }

    void Beat() {
        const double gap = static_cast<double>(lastBeat_.nsecsElapsed()) / 1e6;
        lastBeat_.restart();
        const double cpu = ThreadCpuMs();
        const double stall = gap - kBeatMs;
        if (stall > longestStall_) {
            longestStall_ = stall;
            longestAt_ = next_;
            longestCpu_ = cpu - lastCpu_;
        }
        lastCpu_ = cpu;
        ++beats_;
        if (stall > 50) ++over50_;
        if (stall > 100) ++over100_;
    }

    void Step() {
        if (next_ < positions_.size()) {
            list_->verticalScrollBar()->setValue(positions_[next_++]);
            ++visited_;
            return;
        }
        step_.stop();
        beat_.stop();
        scrollSeconds_ = static_cast<double>(scroll_.elapsed()) / 1000;
        EndApplication();
    }

    int steps_;
    QTimer wait_, beat_, step_;
    QElapsedTimer run_ = Started();
    QElapsedTimer scroll_, lastBeat_;
    QTableView* list_ = nullptr;
    std::vector<int> positions_;
    std::size_t next_ = 0;
    int rows_ = 0;
    int visited_ = 0;
    double untilShown_ = 0;
    double scrollSeconds_ = 0;
    double longestStall_ = 0;
    std::size_t longestAt_ = 0;
    double longestCpu_ = 0;
    double lastCpu_ = 0;
    int beats_ = 0;
    int over50_ = 0;
    int over100_ = 0;

    static QElapsedTimer Started() {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }
};

int Run(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: kelvaro_preview_scroll_bench ARCHIVE [STEPS]\n";
        return 2;
    }
    const std::filesystem::path archive = std::filesystem::absolute(argv[1]);
    const int steps = argc > 2 ? std::max(1, std::atoi(argv[2])) : 2000;
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    UseBenchInstallation(std::filesystem::temp_directory_path() / "kelvaro-scroll-bench");
    QApplication application(argc, argv);
    SourceFileList().Clear();
    SourceFileList().Append(archive);
    SetTotalFileCount(1);
    SetSkipPreview(false);
    SetRepairMode(RepairMode::Quick);
    ScrollRun scroll(steps);
    RunRepair();
    std::cout << "Preview of " << archive.string() << ", offscreen\n";
    scroll.Print(std::cout);
    return 0;
}

}  // namespace
}  // namespace kelvaro::bench

int main(int argc, char** argv) {
    return kelvaro::bench::Run(argc, argv);
}
