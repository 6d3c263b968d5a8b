#include "cli/progress_line.h"

#include <unistd.h>

#include <cstdio>

namespace kelvaro::cli {

ProgressLine::ProgressLine(bool shown) : enabled_(shown && ::isatty(STDERR_FILENO) == 1) {}

void ProgressLine::Show(const std::string& text) {
    if (!enabled_) return;
    std::fprintf(stderr, "\r%s\033[K", text.c_str());
    std::fflush(stderr);
    shown_ = true;
}

void ProgressLine::Clear() {
    if (!shown_) return;
    std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
    shown_ = false;
}

}  // namespace kelvaro::cli
