// The block driver: control buffers from the queued events, then the voice.

#include "plugin/kestu.h"

#include "plugin/DenormalsFlushed.h"

#include <algorithm>
#include <cstring>

using namespace vst;

namespace {

// Silence over a stretch of the host's outputs; either may be null.
void clearOutputs(float** outputs, int offset, int n)
{
    if (outputs == nullptr || n <= 0)
        return;
    for (int channel = 0; channel < 2; ++channel)
        if (outputs[channel] != nullptr)
            std::memset(outputs[channel] + offset, 0, sizeof(float) * static_cast<std::size_t>(n));
}

} // namespace

void kestu::processReplacing(float**, float** outputs, VstInt32 sampleFrames)
{
    render(outputs, std::max<VstInt32>(sampleFrames, 0), Voice::Into::kReplace);
}

void kestu::process(float**, float** outputs, VstInt32 sampleFrames)
{
    render(outputs, std::max<VstInt32>(sampleFrames, 0), Voice::Into::kAdd);
}

// Replacing writes the voice over the outputs where it sounds and clears them
// where it does not, so the host's buffers are never cleared first and read
// back.
void kestu::render(float** outputs, int n, Voice::Into into)
{
    const DenormalsFlushed denormalsFlushed;
    if (!buffers.ready()) {
        if (into == Voice::Into::kReplace)
            clearOutputs(outputs, 0, n);
        controlEvents.clear();
        return;
    }

    const std::size_t eventCount = controlEvents.size();
    std::size_t firstEvent = 0;
    int offset = 0;
    do {
        const int length = std::min(engineBlockSize, n - offset);
        const int chunkEnd = offset + length;
        const bool lastChunk = chunkEnd >= n;
        std::size_t lastEvent = firstEvent;
        while (lastEvent < eventCount &&
               (lastChunk || std::clamp(controlEvents[lastEvent].deltaFrames, 0, n) < chunkEnd))
            ++lastEvent;
        processChunk(outputs, offset, length, firstEvent, lastEvent, into);
        firstEvent = lastEvent;
        offset = chunkEnd;
    } while (offset < n);

    controlEvents.clear();
}

void kestu::processChunk(float** outputs, int offset, int n, std::size_t firstEvent, std::size_t lastEvent,
                         Voice::Into into)
{
    const VelocitySettings velocity{engineParams.get(48), engineParams.velocityCurveMode, velocityCurveTable};
    controls.renderControls(controlEvents, firstEvent, lastEvent, n, buffers.control, velocity, offset);
    if (controls.isIdle()) {
        voice.resetEnvelopes();
        if (into == Voice::Into::kReplace)
            clearOutputs(outputs, offset, n);
        return;
    }
    Voice::Sources sources;
    for (int i = 0; i < 3; ++i)
        sources.oscillatorOn[i] = engineParams.get(5 + 6 * i) == 1.0f;
    sources.noiseOn = engineParams.get(28) == 1.0f;
    float* left = outputs != nullptr && outputs[0] != nullptr ? outputs[0] + offset : nullptr;
    float* right = outputs != nullptr && outputs[1] != nullptr ? outputs[1] + offset : nullptr;
    voice.render(sources, left, right, n, into);
}
