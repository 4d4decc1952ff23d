#pragma once

#include "engine/BandLimitedOscillator.h"
#include "engine/CutoffMod.h"
#include "engine/Dcf.h"
#include "engine/Envelope.h"
#include "engine/Glide.h"
#include "engine/Lfo.h"
#include "engine/Mixer.h"
#include "engine/NoiseSource.h"
#include "engine/OutputAmp.h"
#include "engine/PitchMod.h"
#include "engine/PwmDepth.h"

class EngineBuffers;

// The one voice of the synthesizer: its modules, the block buffers wired
// between them, and the fixed order they run in.
class Voice {
public:
    // Which sources run this block; a source that is off is skipped and the
    // mixer ignores its stale buffer.
    struct Sources {
        bool oscillatorOn[3] = {};
        bool noiseOn = false;
        // The note lies off the whole cents (a tuning): the oscillators read its fraction.
        bool retuned = false;
    };

    // Points every module's inputs and outputs at the buffers; again after
    // every reallocation.
    void wireBuffers(const EngineBuffers& buffers);

    void setSampleRate(float rate);
    void resetEnvelopes();
    void resetFilter();
    // While the voice is silent: the smoothers take the values they settle on.
    void settleSmoothers();

    // Fades the whole voice to silence over the next `samples` samples, the
    // last of them silent; a rendered stretch should end where it ends.
    void beginFadeOut(int samples);
    void cancelFadeOut() { fadeRemaining = 0; }
    int fadeOutRemaining() const { return fadeRemaining; }

    // How the voice reaches the host's outputs.
    enum class Into { kAdd, kReplace };

    // Runs the chain over n samples and adds the voice into both outputs, or
    // writes it over them (either may be null).
    void render(const Sources& sources, float* left, float* right, int n, Into into = Into::kAdd);

    Glide glide;
    PitchMod pitchMod[3];
    PwmDepth pwmDepth[3];
    BandLimitedOscillator oscillator[3];
    NoiseSource noise;
    OutputAmp outputAmp;
    Dcf dcf;
    Envelope ampEnvelope;
    Envelope dcfEnvelope;
    Lfo oscLfo;
    Lfo dcfLfo;
    Mixer mixer;
    CutoffMod cutoffMod;

private:
    template <int Inputs, int Outputs>
    struct Wiring {
        const float* inputs[Inputs > 0 ? Inputs : 1] = {};
        float* outputs[Outputs] = {};
    };

    Wiring<2, 1> glideWiring;
    Wiring<1, 1> oscLfoWiring;
    Wiring<1, 1> dcfLfoWiring;
    Wiring<4, 1> pitchModWiring[3];
    Wiring<1, 1> pwmDepthWiring[3];
    Wiring<2, 1> oscillatorWiring[3];
    const float* pitchFraction = nullptr;
    Wiring<0, 1> noiseWiring;
    Wiring<4, 1> mixerWiring;
    Wiring<1, 1> ampEnvelopeWiring;
    Wiring<1, 1> dcfEnvelopeWiring;
    Wiring<5, 1> cutoffModWiring;
    Wiring<2, 1> dcfWiring;
    Wiring<3, 2> outputAmpWiring;

    int fadeLength = 0;
    int fadeRemaining = 0;
};
