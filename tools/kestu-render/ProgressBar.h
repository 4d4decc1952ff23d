#pragma once

// A one-line progress bar on stderr, drawn only when stderr is a terminal and
// redrawn at most a few times a second.

#include <chrono>
#include <cstdint>

namespace render {

class ProgressBar {
public:
    ProgressBar(std::int64_t total, double framesPerSecond, bool enabled);
    ~ProgressBar();

    void update(std::int64_t done);
    // Erases the bar so that what follows starts on a clean line.
    void finish();

private:
    void draw(std::int64_t done);

    std::int64_t total_;
    double framesPerSecond_;
    bool enabled_;
    bool drawn_ = false;
    int lastPercent_ = -1;
    std::chrono::steady_clock::time_point lastDraw_{};
};

} // namespace render
