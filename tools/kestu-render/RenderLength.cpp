#include "RenderLength.h"

#include <cmath>
#include <string>

namespace render {

namespace {

constexpr int kChannels = 2;
// A RIFF file counts its bytes in 32 bits.
constexpr std::int64_t kMaxWavBytes = 0xFFFFFFFFll - 1024;

} // namespace

std::int64_t framesToRender(const EventSchedule& schedule, const Options& o)
{
    // The tail is at most 600 s, so the sum stays far inside 64 bits.
    const std::int64_t totalFrames = schedule.endFrame() + std::llround(o.tailSeconds * o.sampleRate);
    const double bytes = double(totalFrames) * kChannels * bytesPerSample(o.format);
    if (bytes > double(kMaxWavBytes))
        throw UsageError(std::string("the render would last ") +
                         (schedule.endFrame() >= kLastFrame ? "longer than " : "") +
                         std::to_string(totalFrames / o.sampleRate) + " s, more than a WAV file can hold");
    if (totalFrames <= 0)
        throw UsageError("nothing to render: the MIDI file is empty and --tail is 0");
    return totalFrames;
}

} // namespace render
