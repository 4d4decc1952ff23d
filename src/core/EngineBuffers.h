#pragma once

#include "core/ControlRenderer.h"

#include <memory>

// The 25 block buffers of the voice: seven control buffers written by the block
// driver and eighteen written by the engine modules, each engineBlockSize
// floats long.
class EngineBuffers {
public:
    static constexpr int controlBufferCount = 7;
    static constexpr int moduleBufferCount = 18;

    // Replaces every buffer with one of `size` floats. On a failed allocation
    // all buffers are released and ready() turns false, so the voice stays
    // silent instead of writing through a null pointer.
    bool allocate(int size);
    void release();

    bool ready() const { return size > 0; }
    int length() const { return size; }

    ControlBuffers control;

    float* glidePitch = nullptr;
    float* oscLfoOut = nullptr;
    float* dcfLfoOut = nullptr;
    float* oscPitch[3] = {};
    float* pwm[3] = {};
    float* oscOut[3] = {};
    float* noiseOut = nullptr;
    float* mixOut = nullptr;
    float* ampEnvOut = nullptr;
    float* dcfEnvOut = nullptr;
    float* cutoffOffset = nullptr;
    float* dcfOut = nullptr;

private:
    void assignPointers();

    std::unique_ptr<float[]> storage[controlBufferCount + moduleBufferCount];
    int size = 0;
};
