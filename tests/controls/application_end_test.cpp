#include "controls/application_end.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QTimer>

// Acts run from 1 ms timers, not singleShot(0): Qt posts a zero timeout as an
// event, and a modal wait nested in a posted call can miss the events it waits for.
namespace kelvaro {
namespace {

class RecordingWork : public RunningWork {
  public:
    void StopAndWait() override { stopped = true; }
    bool stopped = false;
};

// A dialog whose own close handling would refuse: the end must not go through it.
class StubbornDialog : public QDialog {
  public:
    void reject() override {}
};

TEST(ApplicationEnd, StopsTheWorkerAndUnwindsEveryNestedDialog) {
    ResetApplicationEnding();
    RecordingWork work;
    SetRunningWork(&work);
    StubbornDialog hiddenMain, outer;
    QDialog inner;
    bool openedAfterwards = false;

    QTimer::singleShot(1, &outer, [&] {
        QTimer::singleShot(1, &inner, [] { EndApplication(); });
        inner.exec();
        // Whoever regains control checks before opening anything further.
        if (!ApplicationEnding()) openedAfterwards = true;
    });
    QTimer::singleShot(1, &hiddenMain, [&] {
        hiddenMain.hide();
        outer.exec();
    });
    hiddenMain.exec();

    EXPECT_TRUE(work.stopped);
    EXPECT_TRUE(ApplicationEnding());
    EXPECT_FALSE(openedAfterwards);
    EXPECT_FALSE(outer.isVisible());
    EXPECT_FALSE(inner.isVisible());
    SetRunningWork(nullptr);
    ResetApplicationEnding();
}

}  // namespace
}  // namespace kelvaro
