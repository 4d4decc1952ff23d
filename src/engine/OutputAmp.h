#pragma once

/// Final gain: filtered voice x amplitude envelope x velocity factor x volume,
/// added into both host outputs (the voice is mono).
///
/// inputs: {filtered audio, amplitude envelope, velocity curve value};
/// outputs: {host left, host right} (added into); right may be null or the
/// same buffer as left, and then the voice is added once.
class OutputAmp {
public:
    /// 0 volume (linear), 1 velocity depth from a 0..1 value (0.5 = none),
    /// 2 velocity response on when value > 0.
    void set(int selector, float value);
    void process(const float* const* inputs, float* const* outputs, int n);

private:
    float volume = 1.0f;
    float velocityDepth = 0.5f;
    bool velocityOn = false;
};
