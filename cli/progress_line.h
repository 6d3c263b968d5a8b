#pragma once

#include <string>

namespace kelvaro::cli {

// A one-line progress display on standard error, redrawn in place. Silent when
// standard error is not a terminal, so logs and pipes get no control characters.
class ProgressLine {
  public:
    // shown: whether progress is wanted at all.
    explicit ProgressLine(bool shown);
    void Show(const std::string& text);
    // Removes the line, so that other output starts on a clean line.
    void Clear();

  private:
    bool enabled_;
    bool shown_ = false;
};

}  // namespace kelvaro::cli
