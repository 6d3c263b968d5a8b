/*
 * Steers modal dialogs from within the event loop while the code under test blocks in Run. A 1 ms
 * timer polls the first queued step and, once its condition holds, hands its act to a separate
 * timer, while an application-wide event filter serves the show hooks. Steps and hooks have to be
 * registered before Run, since it returns only when the body does. Steps left over at that point
 * become test failures.
 */
#include "tests/saving/support/repair_run_driver.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QTimer>
#include <memory>

#include "analysis/progress_bar_dialog.h"
#include "controls/application_end.h"
#include "saving/file_save_dialog.h"
#include "saving/preview_dialog.h"
#include "saving/repair_run.h"

namespace kelvaro::test {

RepairRunDriver::RepairRunDriver() {
    qApp->installEventFilter(this);
}

RepairRunDriver::~RepairRunDriver() {
    qApp->removeEventFilter(this);
}

void RepairRunDriver::Then(std::string name, std::function<bool()> ready,
                           std::function<void()> act) {
    steps_.push_back({std::move(name), std::move(ready), std::move(act)});
}

void RepairRunDriver::Then(std::string name, std::function<void()> act) {
    Then(
        std::move(name), [] { return true; }, std::move(act));
}

// Installed on the application, so it sees the events of every object in the main thread.
// Returning false lets each event go on to its receiver.
bool RepairRunDriver::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        for (const auto& hook : shownHooks_) hook(watched);
    }
    return false;
}

void RepairRunDriver::Poll() {
    if (actPending_ || steps_.empty() || !steps_.front().ready()) return;
    // The step leaves the queue before it acts, so a poll nested in its act already looks at the
    // next one. The shared pointer keeps it alive until the timer fires.
    auto step = std::make_shared<Step>(std::move(steps_.front()));
    steps_.pop_front();
    // Acted on from a timer of its own, not from the poll's slot: a timer does
    // not fire again while its slot runs, and the act may run modal loops in
    // which the next steps must be polled. (A timer and not a posted call:
    // posted calls nested in a posted call's modal loops were seen to stall.)
    actPending_ = true;
    QTimer::singleShot(1, this, [this, step] {
        // Cleared before the act and not after it; otherwise steps meant for a modal loop opened
        // by the act would never be polled.
        actPending_ = false;
        step->act();
    });
}

void RepairRunDriver::RunRepair(std::chrono::milliseconds limit) {
    Run(kelvaro::RunRepair, limit);
}

void RepairRunDriver::Run(const std::function<void()>& body, std::chrono::milliseconds limit) {
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [this] { Poll(); });
    poll.start(1);
    bool fired = false;
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [&fired] {
        // Noted before the application is ended, so that the check after the body can tell a
        // timeout from a normal return.
        fired = true;
        EndApplication();
    });
    watchdog.start(limit);

    body();

    watchdog.stop();
    poll.stop();
    EXPECT_FALSE(fired) << "the run did not end in time; waiting at step \""
                        << (steps_.empty() ? std::string("(none)") : steps_.front().name) << "\"";
    for (const Step& step : steps_) ADD_FAILURE() << "step never reached: " << step.name;
    // Emptied so that a later Run on the same driver starts without old steps.
    steps_.clear();
}

QPushButton* Button(const QWidget& dialog, int id) {
    // Controls carry their numeric id as object name, so 1005 is looked up as "1005". A missing
    // button is reported and returned as null.
    auto* button = dialog.findChild<QPushButton*>(QString::number(id));
    EXPECT_NE(button, nullptr) << "no button " << id;
    return button;
}

QString ControlText(const QWidget& dialog, int id) {
    if (auto* label = dialog.findChild<QLabel*>(QString::number(id))) return label->text();
    if (auto* button = dialog.findChild<QAbstractButton*>(QString::number(id))) {
        return button->text();
    }
    ADD_FAILURE() << "no text control " << id;
    return {};
}

void ProcessEventsFor(std::chrono::milliseconds duration) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < duration.count()) {
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
}

bool PreviewIdle() {
    CPreview* preview = CurrentPreview();
    // The null check comes first, as there may be no preview yet. A visible preview is still busy
    // while an analysis or save dialog exists or button 1015 is disabled.
    return preview && preview->isVisible() && !CurrentAnalysisDialog() &&
           !CurrentFileSaveDialog() && preview->findChild<QPushButton*>("1015")->isEnabled();
}

}  // namespace kelvaro::test
