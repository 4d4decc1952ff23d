#pragma once

// The control renderer as plain loops, one sample at a time, kept as the
// yardstick the block driver's renderer must match bit for bit. Test-only.

#include "core/ControlRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace reference {

class ReferenceControlRenderer {
public:
    // The two factors add up to almost exactly 1, so modWheelState settles very close to a steady
    // modWheelTarget.
    static constexpr float smoothingCoefficient = 0.99857628f;
    static constexpr float smoothingInputGain = 0.0014237165f;

    void renderControls(const ControlEventList& events, std::size_t first, std::size_t last, int n,
                        const ControlBuffers& buffers, const VelocitySettings& settings, int offsetBase = 0);

    float pitchTarget = 5200.0f;
    float gateLevel = 0.0f;
    float previousGateLevel = 0.0f;
    float eventVelocity = 0.0f;
    float latchedVelocity = 0.0f;
    float latchedVelocityFactor = 0.0f;
    float modWheelTarget = 0.0f;
    float modWheelState = 0.0f;
    float bendValue = 0.0f;
    std::int32_t idleThreshold = 0;
    std::int32_t idleCounter = 0;
    std::int32_t idleCounting = 0;

private:
    void fillControls(int start, int end, const ControlBuffers& buffers, const VelocitySettings& settings);
    void applyControlEvent(const ControlEvent& event);
    float velocityFactor(const VelocitySettings& settings) const;
};

inline void ReferenceControlRenderer::renderControls(const ControlEventList& events, std::size_t first, std::size_t last, int n,
                                     const ControlBuffers& buffers, const VelocitySettings& settings,
                                     int offsetBase)
{
    int start = 0;
    for (std::size_t i = first; i < last; ++i) {
        const ControlEvent& event = events[i];
        // Offsets are relative to the host block; this call may cover only a
        // chunk of it. Clamping keeps every write inside the buffers.
        const auto relative = std::int64_t(event.deltaFrames) - offsetBase;
        // With offsetBase 128 and n 64, deltaFrames 150 cuts at 22, 100 cuts at the previous
        // event's offset, and 250 cuts at 64, after the last sample.
        const int offset = static_cast<int>(std::clamp<std::int64_t>(relative, start, n));
        fillControls(start, offset, buffers, settings);
        applyControlEvent(event);
        start = offset;
    }
    fillControls(start, n, buffers, settings);
    // The sum is taken in 64 bits so that the counter stops at INT32_MAX instead of overflowing.
    if (idleCounting == 1)
        idleCounter = static_cast<std::int32_t>(std::min<std::int64_t>(std::int64_t(idleCounter) + n, INT32_MAX));
}

inline void ReferenceControlRenderer::fillControls(int start, int end, const ControlBuffers& buffers,
                                   const VelocitySettings& settings)
{
    for (int i = start; i < end; ++i) {
        modWheelState = modWheelState * smoothingCoefficient + modWheelTarget * smoothingInputGain;
        buffers.modWheel[i] = modWheelState;
    }
    for (int i = start; i < end; ++i) {
        buffers.pitchBend[i] = bendValue;
        buffers.notePitch[i] = pitchTarget;
    }
    for (int i = start; i < end; ++i) {
        const float rise = gateLevel - previousGateLevel;
        if (rise > 1.5f || (rise > 0.5f && settings.triggerMode > 0.5f)) {
            latchedVelocity = eventVelocity;
            latchedVelocityFactor = velocityFactor(settings);
        }
        previousGateLevel = gateLevel;
        buffers.velocity[i] = latchedVelocity;
        buffers.velocityCurve[i] = latchedVelocityFactor;
        buffers.gate[i] = gateLevel;
        if (gateLevel > 1.5f)
            gateLevel = gateLevel - 1.0f;
    }
}

inline float ReferenceControlRenderer::velocityFactor(const VelocitySettings& settings) const
{
    if (settings.curveMode == 0)
        return 0.8f;
    if (settings.curveMode == 1 || settings.curveTable == nullptr)
        return eventVelocity;
    // The table needs 128 entries; a velocity of 0.5 gives 63.5, which rounds to entry 64.
    const long key = std::lround(eventVelocity * 127.0f);
    return settings.curveTable[std::clamp(key, 0L, 127L)];
}

inline void ReferenceControlRenderer::applyControlEvent(const ControlEvent& event)
{
    switch (event.kind) {
    case ControlEvent::Kind::noteOn:
    case ControlEvent::Kind::noteOff:
        if (event.pitch == 0.0f) {
            gateLevel = 0.0f;
            return;
        }
        pitchTarget = event.pitch;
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

} // namespace reference
