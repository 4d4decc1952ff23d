#pragma once

#include "core/ControlEvent.h"

#include <cstdint>

// The per-sample control signals the engine modules read.
struct ControlBuffers {
    float* notePitch = nullptr;
    float* gate = nullptr;
    float* velocity = nullptr;
    float* velocityCurve = nullptr;
    float* modWheel = nullptr;
    float* pitchBend = nullptr;
    // The sounding note's pitch less its nearest whole cent: zero in equal
    // temperament, the oscillators' fraction of a cent under a tuning.
    // Optional: a renderer without oscillators leaves it null.
    float* pitchFraction = nullptr;
};

// What the renderer reads from the current parameter values.
struct VelocitySettings {
    float triggerMode = 0.0f;          // retriggered legato notes take a new velocity above 0.5
    std::int32_t curveMode = 0;        // 0 off, 1 linear, 2 or more table
    const float* curveTable = nullptr; // 128 entries, by MIDI velocity
};

// Turns the block's timed control events into the control buffers, applying
// each event exactly at its sample, and keeps the control state between
// blocks: the sounding pitch, the gate, the latched velocity, the smoothed
// modulation wheel, pitch bend and the idle count.
class ControlRenderer {
public:
    // Smoothing of the modulation wheel: a one-pole low-pass whose gains sum to 1.
    static constexpr float smoothingCoefficient = 0.99857628f;
    static constexpr float smoothingInputGain = 0.0014237165f;

    // Writes samples 0..n-1 of every control buffer, events taken at their
    // deltaFrames (expected in 0..n, non-decreasing); advances the idle count.
    void renderControls(const ControlEventList& events, std::size_t first, std::size_t last, int n,
                        const ControlBuffers& buffers, const VelocitySettings& settings, int offsetBase = 0);

    float pitchTarget = 5200.0f;
    // The key and channel pitchTarget belongs to (a tuning may move it).
    std::int32_t noteKey = 0;
    std::int32_t noteChannel = 0;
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

    bool isIdle() const { return idleCounter > idleThreshold; }
    // Whether the last renderControls wrote a fraction other than zero: in
    // equal temperament never, and the oscillators then need not read it.
    bool renderedFraction() const { return fractionRendered; }

private:
    bool fractionRendered = false;
    void fillControls(int start, int end, const ControlBuffers& buffers, const VelocitySettings& settings);
    void applyControlEvent(const ControlEvent& event);
    float velocityFactor(const VelocitySettings& settings) const;
};
