#include "core/ControlRenderer.h"

#include <algorithm>
#include <cmath>

void ControlRenderer::renderControls(const ControlEventList& events, std::size_t first, std::size_t last, int n,
                                     const ControlBuffers& buffers, const VelocitySettings& settings,
                                     int offsetBase)
{
    int start = 0;
    fractionRendered = false;
    for (std::size_t i = first; i < last; ++i) {
        const ControlEvent& event = events[i];
        // Offsets are relative to the host block; this call may cover only a
        // chunk of it. Clamping keeps every write inside the buffers.
        const auto relative = std::int64_t(event.deltaFrames) - offsetBase;
        const int offset = static_cast<int>(std::clamp<std::int64_t>(relative, start, n));
        fillControls(start, offset, buffers, settings);
        applyControlEvent(event);
        start = offset;
    }
    fillControls(start, n, buffers, settings);
    if (idleCounting == 1)
        idleCounter = static_cast<std::int32_t>(std::min<std::int64_t>(std::int64_t(idleCounter) + n, INT32_MAX));
}

void ControlRenderer::fillControls(int start, int end, const ControlBuffers& buffers,
                                   const VelocitySettings& settings)
{
    if (start >= end)
        return;

    // The gate and the latched velocity change only on the first samples
    // after an event (a note start steps the gate down once); from the first
    // sample that leaves them as they were, the rest of the stretch repeats it.
    int settled = start;
    while (settled < end) {
        const float rise = gateLevel - previousGateLevel;
        if (rise > 1.5f || (rise > 0.5f && settings.triggerMode > 0.5f)) {
            latchedVelocity = eventVelocity;
            latchedVelocityFactor = velocityFactor(settings);
        }
        previousGateLevel = gateLevel;
        buffers.velocity[settled] = latchedVelocity;
        buffers.velocityCurve[settled] = latchedVelocityFactor;
        buffers.gate[settled] = gateLevel;
        if (gateLevel > 1.5f)
            gateLevel = gateLevel - 1.0f;
        ++settled;
        if (gateLevel == previousGateLevel)
            break;
    }

    // The smoother is one serial chain; the constant stores ride along in its
    // shadow. Locals, as the buffers could alias the members. It adds no
    // offset against denormal numbers: the audio thread flushes them.
    const float input = modWheelTarget * smoothingInputGain;
    const float bend = bendValue;
    const float pitch = pitchTarget;
    const float fraction = pitch - std::nearbyint(pitch);
    const float velocity = latchedVelocity;
    const float curve = latchedVelocityFactor;
    const float gate = gateLevel;
    float wheel = modWheelState;
    const auto fill = [&](auto next) {
        for (int i = start; i < end; ++i) {
            wheel = next(wheel);
            buffers.modWheel[i] = wheel;
            buffers.pitchBend[i] = bend;
            buffers.notePitch[i] = pitch;
            if (i >= settled) {
                buffers.velocity[i] = velocity;
                buffers.velocityCurve[i] = curve;
                buffers.gate[i] = gate;
            }
        }
    };
    // With the wheel at rest the input term is a zero, and adding it changes
    // nothing but the sign of a zero, so the chain drops one of its steps.
    if (input == 0.0f)
        fill([=](float w) { return w * smoothingCoefficient; });
    else
        fill([=](float w) { return w * smoothingCoefficient + input; });
    modWheelState = wheel;
    if (buffers.pitchFraction != nullptr)
        std::fill(buffers.pitchFraction + start, buffers.pitchFraction + end, fraction);
    fractionRendered |= fraction != 0.0f;
}

float ControlRenderer::velocityFactor(const VelocitySettings& settings) const
{
    if (settings.curveMode == 0)
        return 0.8f;
    if (settings.curveMode == 1 || settings.curveTable == nullptr)
        return eventVelocity;
    const long key = std::lround(eventVelocity * 127.0f);
    return settings.curveTable[std::clamp(key, 0L, 127L)];
}

void ControlRenderer::applyControlEvent(const ControlEvent& event)
{
    switch (event.kind) {
    case ControlEvent::Kind::noteOn:
    case ControlEvent::Kind::noteOff:
        if (event.pitch == 0.0f) {
            gateLevel = 0.0f;
            return;
        }
        pitchTarget = event.pitch;
        noteKey = event.key;
        noteChannel = event.channel;
        eventVelocity = event.velocity;
        gateLevel = gateLevelOf(event.gate);
        return;
    case ControlEvent::Kind::wheel:
        modWheelTarget = event.wheel;
        return;
    case ControlEvent::Kind::bend:
        bendValue = event.bend;
        return;
    case ControlEvent::Kind::allNotesOff:
        return;
    }
}
