// The block driver: control buffers from the queued events, then the voice.

#include "plugin/kestu.h"

#include "plugin/DenormalsFlushed.h"

#include <algorithm>
#include <cstring>

using namespace vst;

void kestu::processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames)
{
    if (outputs != nullptr && sampleFrames > 0)
        for (int channel = 0; channel < 2; ++channel)
            if (outputs[channel] != nullptr)
                std::memset(outputs[channel], 0, sizeof(float) * static_cast<std::size_t>(sampleFrames));
    process(inputs, outputs, sampleFrames);
}

void kestu::process(float**, float** outputs, VstInt32 sampleFrames)
{
    const int n = std::max<VstInt32>(sampleFrames, 0);
    const DenormalsFlushed denormalsFlushed;
    if (!buffers.ready()) {
        controlEvents.clear();
        return;
    }

    // A host block longer than the engine buffers is rendered in chunks; each
    // event goes to the chunk its offset (clamped to the block) falls in.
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
        processChunk(outputs, offset, length, firstEvent, lastEvent);
        firstEvent = lastEvent;
        offset = chunkEnd;
    } while (offset < n);

    controlEvents.clear();
}

void kestu::processChunk(float** outputs, int offset, int n, std::size_t firstEvent, std::size_t lastEvent)
{
    const VelocitySettings velocity{engineParams.get(48), engineParams.velocityCurveMode, velocityCurveTable};
    controls.renderControls(controlEvents, firstEvent, lastEvent, n, buffers.control, velocity, offset);
    if (controls.isIdle()) {
        voice.resetEnvelopes();
        return;
    }
    Voice::Sources sources;
    for (int i = 0; i < 3; ++i)
        sources.oscillatorOn[i] = engineParams.get(5 + 6 * i) == 1.0f;
    sources.noiseOn = engineParams.get(28) == 1.0f;
    float* left = outputs != nullptr && outputs[0] != nullptr ? outputs[0] + offset : nullptr;
    float* right = outputs != nullptr && outputs[1] != nullptr ? outputs[1] + offset : nullptr;
    voice.render(sources, left, right, n);
}
