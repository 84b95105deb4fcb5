// A progress line on stderr while a long command runs, only when stderr is a terminal, so that
// scripts and tests see the same output with or without it.
#pragma once

#include <chrono>
#include <string>

class ProgressLine {
public:
    explicit ProgressLine(std::string what);
    ~ProgressLine();  // ends the line
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    // `done` of `total` frames; redrawn at most ten times a second, and at the last.
    void Show(int done, int total);

private:
    std::string what_;
    bool terminal_;
    bool shown_ = false;
    std::chrono::steady_clock::time_point last_{};
};
