#pragma once

// Drives whole repair runs through RunRepair() from the event loop, the way a
// user would: hooks that act on a dialog the moment it is shown (before its
// worker has been served a single call), and steps that each wait for their
// condition and then act. A watchdog fails the test and ends the application
// when a run takes too long, so a broken dialog never hangs the test.

#include <QPushButton>
#include <QString>
#include <QWidget>
#include <chrono>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace kelvaro::test {

class RepairRunDriver : public QObject {
  public:
    RepairRunDriver();
    ~RepairRunDriver() override;

    // Calls `act` each time a dialog of type Dialog is shown.
    template <class Dialog>
    void OnShown(std::function<void(Dialog&)> act) {
        shownHooks_.push_back([act = std::move(act)](QObject* shown) {
            if (auto* dialog = qobject_cast<Dialog*>(shown)) act(*dialog);
        });
    }
    // Adds a step: once the steps before it have acted and `ready` holds, `act` runs.
    void Then(std::string name, std::function<bool()> ready, std::function<void()> act);
    // A step without a condition of its own.
    void Then(std::string name, std::function<void()> act);

    // Runs RunRepair() and returns when it does. Fails the test when a step was
    // never reached or the watchdog fired.
    void RunRepair(std::chrono::milliseconds limit = std::chrono::seconds(30));
    // The same around any code that leads into a repair run (the main window's).
    void Run(const std::function<void()>& body, std::chrono::milliseconds limit);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    struct Step {
        std::string name;
        std::function<bool()> ready;
        std::function<void()> act;
    };
    void Poll();

    std::vector<std::function<void(QObject*)>> shownHooks_;
    std::deque<Step> steps_;
    bool actPending_ = false;
};

QPushButton* Button(const QWidget& dialog, int id);
QString ControlText(const QWidget& dialog, int id);
// Keeps the event loop running for a while, so that a worker that should be
// waiting would have had the time to get on.
void ProcessEventsFor(std::chrono::milliseconds duration);
// True once the preview shows an analysed archive (or, with SkipPreview, its
// first state) and no other dialog of the run is up.
bool PreviewIdle();

}  // namespace kelvaro::test
