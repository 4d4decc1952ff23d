#include "core/Voice.h"

#include "core/EngineBuffers.h"

#include <utility>

void Voice::wireBuffers(const EngineBuffers& b)
{
    glideWiring = {{b.control.notePitch, b.control.gate}, {b.glidePitch}};
    oscLfoWiring = {{b.control.gate}, {b.oscLfoOut}};
    dcfLfoWiring = {{b.control.gate}, {b.dcfLfoOut}};
    for (int i = 0; i < 3; ++i) {
        pitchModWiring[i] = {{b.glidePitch, b.oscLfoOut, b.control.pitchBend, b.control.modWheel}, {b.oscPitch[i]}};
        pwmDepthWiring[i] = {{b.oscLfoOut}, {b.pwm[i]}};
        oscillatorWiring[i] = {{b.oscPitch[i], b.pwm[i]}, {b.oscOut[i]}};
    }
    pitchFraction = b.control.pitchFraction;
    noiseWiring = {{}, {b.noiseOut}};
    mixerWiring = {{b.oscOut[0], b.oscOut[1], b.oscOut[2], b.noiseOut}, {b.mixOut}};
    ampEnvelopeWiring = {{b.control.gate}, {b.ampEnvOut}};
    dcfEnvelopeWiring = {{b.control.gate}, {b.dcfEnvOut}};
    cutoffModWiring = {{b.dcfEnvOut, b.dcfLfoOut, b.control.velocity, b.control.modWheel, b.control.pitchBend}, {b.cutoffOffset}};
    dcfWiring = {{b.mixOut, b.cutoffOffset}, {b.dcfOut}};
    outputAmpWiring = {{b.dcfOut, b.ampEnvOut, b.control.velocityCurve}, {nullptr, nullptr}};
}

void Voice::setSampleRate(float rate)
{
    for (auto& osc : oscillator)
        osc.setSampleRate(rate);
    dcf.setSampleRate(rate);
    ampEnvelope.setSampleRate(rate);
    dcfEnvelope.setSampleRate(rate);
    oscLfo.setSampleRate(rate);
    dcfLfo.setSampleRate(rate);
}

void Voice::resetEnvelopes()
{
    ampEnvelope.reset();
    dcfEnvelope.reset();
}

void Voice::resetFilter()
{
    dcf.reset();
}

void Voice::settleSmoothers()
{
    dcf.settleSmoother();
}

void Voice::beginFadeOut(int samples)
{
    fadeLength = samples;
    fadeRemaining = samples;
}

void Voice::render(const Sources& sources, float* left, float* right, int n, Into into)
{
    glide.process(glideWiring.inputs, glideWiring.outputs, n);
    // An LFO nobody reads only moves on, to be in phase when a depth comes
    // back: the oscillator LFO while no running oscillator takes vibrato or
    // pulse-width modulation from it, the filter LFO at depth zero.
    bool oscLfoRead = false;
    for (int i = 0; i < 3; ++i)
        oscLfoRead |= sources.oscillatorOn[i] && (pitchMod[i].readsLfo() || pwmDepth[i].readsLfo());
    if (oscLfoRead)
        oscLfo.process(oscLfoWiring.inputs, oscLfoWiring.outputs, n);
    else
        oscLfo.advance(oscLfoWiring.inputs, n);
    if (cutoffMod.readsLfo())
        dcfLfo.process(dcfLfoWiring.inputs, dcfLfoWiring.outputs, n);
    else
        dcfLfo.advance(dcfLfoWiring.inputs, n);
    for (int i = 0; i < 3; ++i) {
        if (!sources.oscillatorOn[i])
            continue;
        pitchMod[i].process(pitchModWiring[i].inputs, pitchModWiring[i].outputs, n);
        pwmDepth[i].process(pwmDepthWiring[i].inputs, pwmDepthWiring[i].outputs, n);
    }
    for (int i = 0; i < 3; ++i)
        if (sources.oscillatorOn[i])
            oscillator[i].process(oscillatorWiring[i].inputs, oscillatorWiring[i].outputs, n,
                                  sources.retuned ? pitchFraction : nullptr);
    if (sources.noiseOn)
        noise.process(noiseWiring.inputs, noiseWiring.outputs, n);
    mixer.process(mixerWiring.inputs, mixerWiring.outputs, n);
    Envelope::processPair(ampEnvelope, dcfEnvelope, ampEnvelopeWiring.inputs[0], ampEnvelopeWiring.outputs[0],
                          dcfEnvelopeWiring.outputs[0], n);
    if (fadeRemaining > 0) {
        // The fade rides on the amplitude envelope, so it reaches the outputs
        // whether the voice is added into them or written over them.
        float* level = ampEnvelopeWiring.outputs[0];
        const float step = 1.0f / static_cast<float>(fadeLength);
        for (int i = 0; i < n; ++i) {
            fadeRemaining = fadeRemaining > 0 ? fadeRemaining - 1 : 0;
            level[i] *= static_cast<float>(fadeRemaining) * step;
        }
    }
    cutoffMod.process(cutoffModWiring.inputs, cutoffModWiring.outputs, n);
    dcf.process(dcfWiring.inputs, dcfWiring.outputs, n);
    if (left == nullptr)
        std::swap(left, right);
    if (left != nullptr) {
        outputAmpWiring.outputs[0] = left;
        outputAmpWiring.outputs[1] = right;
        if (into == Into::kReplace)
            outputAmp.processReplacing(outputAmpWiring.inputs, outputAmpWiring.outputs, n);
        else
            outputAmp.process(outputAmpWiring.inputs, outputAmpWiring.outputs, n);
    }
}
