#pragma once

#include <chrono>
#include <functional>
#include <ostream>
#include <string>

namespace kelvaro::cli {

// A one-line progress display, redrawn in place at most ten times a second:
// the workers report far more often than anyone can read, and every redraw
// costs a write to the terminal. A text given sooner after the last redraw
// is passed over; the next one shows what is current. Silent when standard
// error is not a terminal, so logs and pipes get no control characters.
class ProgressLine {
  public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    static constexpr std::chrono::milliseconds kRedrawInterval{100};

    // On standard error when it is a terminal and shown is true.
    explicit ProgressLine(bool shown);
    // On out, always (tests give their own clock).
    ProgressLine(std::ostream& out, Clock clock);

    void Show(const std::string& text);
    // Removes the line, so that other output starts on a clean line.
    void Clear();

  private:
    std::ostream& out_;
    Clock clock_;
    bool enabled_;
    bool shown_ = false;
    bool drawnOnce_ = false;
    std::chrono::steady_clock::time_point lastDraw_;
};

}  // namespace kelvaro::cli
