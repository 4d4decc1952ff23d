#include "core/EngineBuffers.h"

#include <new>

bool EngineBuffers::allocate(int newSize)
{
    release();
    if (newSize <= 0)
        return false;
    // Control buffers first, then the module buffers, as the block-size change does.
    for (auto& buffer : storage) {
        buffer.reset(new (std::nothrow) float[static_cast<std::size_t>(newSize)]());
        if (!buffer) {
            release();
            return false;
        }
    }
    size = newSize;
    assignPointers();
    return true;
}

void EngineBuffers::release()
{
    for (auto& buffer : storage)
        buffer.reset();
    size = 0;
    assignPointers();
}

void EngineBuffers::assignPointers()
{
    int next = 0;
    auto take = [&]() { return storage[next++].get(); };
    control.notePitch = take();
    control.gate = take();
    control.velocity = take();
    control.velocityCurve = take();
    control.modWheel = take();
    control.pitchBend = take();
    control.pitchFraction = take();
    glidePitch = take();
    oscLfoOut = take();
    dcfLfoOut = take();
    for (auto& buffer : oscPitch)
        buffer = take();
    for (auto& buffer : pwm)
        buffer = take();
    for (auto& buffer : oscOut)
        buffer = take();
    noiseOut = take();
    mixOut = take();
    ampEnvOut = take();
    dcfEnvOut = take();
    cutoffOffset = take();
    dcfOut = take();
}
