/*
 * Draws a one-line bar on standard error and overwrites it in place. update() may be called far
 * more often than it draws: the first bar waits for the start delay, later ones for the redraw
 * interval. finish() erases the line and also runs from the destructor.
 */
#include "host/text/progress_bar.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace qvhost {

namespace {
// Renders shorter than this never show a bar.
constexpr auto kShowAfter = std::chrono::milliseconds(700);
constexpr auto kRedrawEvery = std::chrono::milliseconds(100);
}  // namespace

ProgressBar::ProgressBar(std::int64_t total, double rate)
    : total_(total),
      rate_(rate),
      terminal_(isatty(STDERR_FILENO) == 1),
      start_(std::chrono::steady_clock::now()),
      last_(start_)
{
}

void ProgressBar::update(std::int64_t done)
{
    // A total of zero or less would break the division below, so such a bar never draws.
    if (!terminal_ || total_ <= 0) return;
    const auto now = std::chrono::steady_clock::now();
    if (now - start_ < kShowAfter || (shown_ && now - last_ < kRedrawEvery)) return;
    last_ = now;
    shown_ = true;
    constexpr int kWidth = 40;
    // A tail may run past what was expected: the bar stays full.
    const double part = std::min(1.0, static_cast<double>(done) / static_cast<double>(total_));
    // Truncated, not rounded: 50 of 200 units fill 10 of 40 cells.
    const int filled = static_cast<int>(part * kWidth);
    char bar[kWidth + 1];
    for (int i = 0; i < kWidth; ++i) bar[i] = i < filled ? '#' : '.';
    bar[kWidth] = 0;
    std::fprintf(stderr, "\rrendering [%s] %3d%%  %.1f of %.1f s", bar, static_cast<int>(part * 100.0),
                 static_cast<double>(done) / rate_, static_cast<double>(total_) / rate_);
    std::fflush(stderr);
}

void ProgressBar::finish()
{
    if (!shown_) return;
    std::fprintf(stderr, "\r\033[K");
    std::fflush(stderr);
    // Makes a second finish() do nothing.
    shown_ = false;
}

}  // namespace qvhost
