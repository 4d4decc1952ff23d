#pragma once

/// Final gain: filtered voice x amplitude envelope x velocity factor x volume,
/// added into both host outputs (the voice is mono), or written over them.
///
/// inputs: {filtered audio, amplitude envelope, velocity curve value};
/// outputs: {host left, host right}; right may be null or the same buffer as
/// left, and then the voice goes in once.
class OutputAmp {
public:
    /// Volume is linear; velocity depth comes as a 0..1 value (0.5 = none);
    /// the velocity response is on when the value > 0.
    enum Selector { kVolume = 0, kVelocityDepth = 1, kVelocityOn = 2 };

    void set(int selector, float value);
    /// Adds the voice into the outputs.
    void process(const float* const* inputs, float* const* outputs, int n);
    /// Writes the voice over the outputs, for a host that asks for replacing:
    /// no clearing pass beforehand, no reading back.
    void processReplacing(const float* const* inputs, float* const* outputs, int n);

private:
    template <bool Replace>
    void render(const float* const* inputs, float* const* outputs, int n);

    float volume = 1.0f;
    float velocityDepth = 0.5f;
    bool velocityOn = false;
};
