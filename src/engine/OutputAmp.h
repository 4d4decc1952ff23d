#pragma once

/// Final gain: filtered voice x amplitude envelope x velocity factor x volume,
/// added into both host outputs (the voice is mono), or written over them.
///
/// inputs: {filtered audio, amplitude envelope, velocity curve value};
/// outputs: {host left, host right}; right may be null or the same buffer as
/// left, and then the voice goes in once.
class OutputAmp {
public:
    /// 0 volume (linear), 1 velocity depth from a 0..1 value (0.5 = none),
    /// 2 velocity response on when value > 0.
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
