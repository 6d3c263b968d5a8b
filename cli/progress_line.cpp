/*
 * Redraws one terminal line in place: a carriage return goes back to its start, and the erase
 * after the text removes what a longer one left.
 */
#include "cli/progress_line.h"

#include <unistd.h>

#include <iostream>

namespace kelvaro::cli {

ProgressLine::ProgressLine(bool shown)
    : out_(std::cerr),
      clock_([] { return std::chrono::steady_clock::now(); }),
      enabled_(shown && ::isatty(STDERR_FILENO) == 1) {}

ProgressLine::ProgressLine(std::ostream& out, Clock clock)
    : out_(out), clock_(std::move(clock)), enabled_(true) {}

void ProgressLine::Show(const std::string& text) {
    if (!enabled_) return;
    const auto now = clock_();
    // The first text is drawn at once, as lastDraw_ holds no real time yet.
    if (drawnOnce_ && now - lastDraw_ < kRedrawInterval) return;
    drawnOnce_ = true;
    lastDraw_ = now;
    out_ << '\r' << text << "\033[K" << std::flush;
    shown_ = true;
}

void ProgressLine::Clear() {
    if (!shown_) return;
    out_ << "\r\033[K" << std::flush;
    shown_ = false;
}

}  // namespace kelvaro::cli
