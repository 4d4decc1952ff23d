/*
 * Redraws one stderr line in place from a count of finished frames. update() decides whether a
 * drawing is due, draw() writes it, and finish(), also run by the destructor, wipes it. drawn_
 * records whether a bar is on screen, so a repeated finish() does nothing.
 */
#include "ProgressBar.h"

#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace render {

namespace {
constexpr int kWidth = 40;
constexpr auto kRedrawInterval = std::chrono::milliseconds(100);
} // namespace

// A total below 1 is raised to 1, as later code divides by it.
ProgressBar::ProgressBar(std::int64_t total, double framesPerSecond, bool enabled)
    : total_(std::max<std::int64_t>(total, 1)), framesPerSecond_(framesPerSecond),
      enabled_(enabled && isatty(STDERR_FILENO) == 1)
{
}

ProgressBar::~ProgressBar() { finish(); }

void ProgressBar::update(std::int64_t done)
{
    if (!enabled_)
        return;
    const int percent = int(std::min<std::int64_t>(done, total_) * 100 / total_);
    const auto now = std::chrono::steady_clock::now();
    // 100 percent is exempt from the 100 ms wait, so the bar can end full even right after another
    // drawing.
    if (percent == lastPercent_ || (drawn_ && now - lastDraw_ < kRedrawInterval && percent < 100))
        return;
    lastPercent_ = percent;
    lastDraw_ = now;
    draw(done);
}

void ProgressBar::draw(std::int64_t done)
{
    done = std::min(done, total_);
    const int filled = int(done * kWidth / total_);
    char bar[kWidth + 1];
    for (int i = 0; i < kWidth; ++i)
        bar[i] = i < filled ? '#' : '-';
    bar[kWidth] = '\0';
    std::fprintf(stderr, "\r[%s] %3d%%  %.1f / %.1f s", bar, int(done * 100 / total_),
                 double(done) / framesPerSecond_, double(total_) / framesPerSecond_);
    std::fflush(stderr);
    drawn_ = true;
}

void ProgressBar::finish()
{
    if (!drawn_)
        return;
    std::fprintf(stderr, "\r\033[K");
    std::fflush(stderr);
    drawn_ = false;
}

} // namespace render
