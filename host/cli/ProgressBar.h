// A progress bar for long renders, drawn on standard error only when it is a
// terminal, and only once a render has run for a moment, so that short
// renders and scripted ones print nothing. Drawing allocates nothing.
#pragma once

#include <chrono>
#include <cstdint>

namespace ostrel::cli {

class ProgressBar {
public:
    // total: frames expected, 0 or less when unknown (no bar then).
    explicit ProgressBar(int64_t total);
    ~ProgressBar();
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    // Cheap to call for every block: redraws at most ten times a second.
    void update(int64_t done);
    // Removes the bar from the terminal.
    void finish();

private:
    using Clock = std::chrono::steady_clock;
    void draw(int64_t done);

    bool enabled_;
    bool drawn_ = false;
    int64_t total_;
    int columns_;
    Clock::time_point start_;
    Clock::time_point nextDraw_;
};

}  // namespace ostrel::cli
