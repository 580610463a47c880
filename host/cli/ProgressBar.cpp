/*
 * Keeps one line of text on standard error and overwrites it in place by carriage returns.
 * update() drops calls until nextDraw_ has passed, then draw() turns the frame count into bar,
 * percentage and time left. drawn_ records whether a bar is on screen, so finish() may run early
 * and again from the destructor.
 */
#include "host/cli/ProgressBar.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "host/ProcessEnvironment.h"

namespace ostrel::cli {

namespace {

// A render shorter than this shows no bar at all.
constexpr std::chrono::milliseconds kFirstDraw{300};
constexpr std::chrono::milliseconds kRedraw{100};

}  // namespace

ProgressBar::ProgressBar(int64_t total)
    : enabled_(total > 0 && ostrel::host::standardErrorIsTerminal()),
      total_(total),
      columns_(0),
      start_(Clock::now()),
      nextDraw_(start_ + kFirstDraw) {
    if (enabled_) {
        const int columns = ostrel::host::standardErrorColumns();
        // One column stays free so that the terminal does not wrap, because "\r" could not return
        // to the earlier row. A width of 80, or an unknown one, gives 79; the upper limit of 100
        // fits the 128-byte line buffers.
        columns_ = std::clamp(columns > 0 ? columns - 1 : 79, 30, 100);
    }
}

ProgressBar::~ProgressBar() { finish(); }

void ProgressBar::update(int64_t done) {
    if (!enabled_) {
        return;
    }
    const Clock::time_point now = Clock::now();
    if (now < nextDraw_) {
        return;
    }
    // Counted from now, not from the missed time, so a slow block is not followed by a burst of
    // redraws.
    nextDraw_ = now + kRedraw;
    draw(done);
}

void ProgressBar::draw(int64_t done) {
    const double fraction =
        std::clamp(static_cast<double>(done) / static_cast<double>(total_), 0.0, 1.0);
    const double elapsed = std::chrono::duration<double>(Clock::now() - start_).count();
    // Assumes a steady speed: 10 s spent at fraction 0.25 means 40 s in all, so 30 s left.
    const int remaining = fraction > 0.0 ? static_cast<int>(elapsed / fraction - elapsed + 0.5) : 0;

    char tail[48];
    std::snprintf(tail, sizeof tail, " %3d%%  %d:%02d left", static_cast<int>(fraction * 100.0),
                  remaining / 60, remaining % 60);
    const char head[] = "rendering [";
    // With 79 columns, 11 characters of head, the bracket and a 16-character tail leave 51 for the
    // bar; a quarter done fills 12.
    const int barWidth = columns_ - static_cast<int>(sizeof head - 1) - 1 -
                         static_cast<int>(std::char_traits<char>::length(tail));
    const int filled = static_cast<int>(fraction * barWidth);

    char line[128];
    int at = std::snprintf(line, sizeof line, "\r%s", head);
    for (int i = 0; i < barWidth && at < static_cast<int>(sizeof line) - 1; ++i) {
        line[at++] = i < filled ? '#' : '.';
    }
    std::snprintf(line + at, sizeof line - static_cast<size_t>(at), "]%s", tail);
    std::fputs(line, stderr);
    std::fflush(stderr);
    drawn_ = true;
}

void ProgressBar::finish() {
    if (!drawn_) {
        return;
    }
    // Blank the line and return to its start, so that what follows begins clean.
    char line[128];
    // Three bytes are kept for the two carriage returns and the terminator.
    const int width = std::min(columns_, static_cast<int>(sizeof line) - 3);
    line[0] = '\r';
    std::fill(line + 1, line + 1 + width, ' ');
    line[1 + width] = '\r';
    line[2 + width] = '\0';
    std::fputs(line, stderr);
    std::fflush(stderr);
    drawn_ = false;
}

}  // namespace ostrel::cli
