/*
 * Rewrites one stderr line in place, leaving the cursor on it until the destructor ends it.
 */
#include "tools/zoetrix-tool/progress_line.h"

#include <unistd.h>

#include <cstdio>

ProgressLine::ProgressLine(std::string what) : what_(std::move(what)), terminal_(isatty(STDERR_FILENO) == 1) {}

ProgressLine::~ProgressLine() {
    if (shown_) std::fputc('\n', stderr);
}

void ProgressLine::Show(int done, int total) {
    if (!terminal_) return;
    auto now = std::chrono::steady_clock::now();
    if (shown_ && done < total && now - last_ < std::chrono::milliseconds(100)) return;
    last_ = now;
    shown_ = true;
    int percent = total > 0 ? static_cast<int>(100LL * done / total) : 100;
    // The carriage return goes back to column 0, and the closing escape clears what a longer
    // earlier text left behind.
    std::fprintf(stderr, "\r%s: frame %d of %d (%d%%)\x1b[K", what_.c_str(), done, total, percent);
    std::fflush(stderr);
}
