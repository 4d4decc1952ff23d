// The host parameters: storage into the current program, the record the
// displays and the block driver read, the engine mapping and the texts.

#include "plugin/kestu.h"

#include "plugin/ParameterValues.h"

#include "programs/ParameterCurves.h"
#include "programs/ParameterDisplay.h"
#include "programs/ParameterTable.h"

#include <cmath>
#include <cstdint>
#include <cstring>

using namespace vst;
using parameters::heldInRange;
using parameters::recordValue;
using parameters::storedValue;
using parameters::switchAboveHalf;
using parameters::switchAtHalf;

namespace {

// Out-of-range values must not turn into undefined integer conversions.
std::int32_t saturatingInt(float x)
{
    if (!(x < 2147483520.0f)) // also catches NaN
        return INT32_MAX;
    if (x < -2147483520.0f)
        return INT32_MIN;
    return static_cast<std::int32_t>(x);
}

} // namespace

// Runs on any thread, the audio thread included (MIDI learn, program changes):
// no allocation, no lock, no system call. The engine takes the value on at
// its next block, or at once on the thread that runs it.
void kestu::setParameter(VstInt32 index, float value)
{
    if (parameters::isHostParameter(index)) {
        value = heldInRange(value);
        programs[currentProgram()].storeValue(index, storedValue(index, value));
        if (index != parameters::formatMarker) {
            inbox.post(index, value);
            applyPendingHere();
        }
    }
    else if (index >= parameters::kMidiLearnMode && index <= parameters::kMidiLearnForget)
        applyMidiLearnCommand(index, value);

    if (editor != nullptr)
        editor->setParameter(index, value);
}

void kestu::applyValue(int index, float v)
{
    const float record = recordValue(index, v);
    engineParams.set(index, record);
    applyToEngine(index, v, record);
}

// Each module setter takes engine units; see the curves for the conversions.
void kestu::applyToEngine(int index, float v, float record)
{
    if (index < 18) {
        const int n = index / 6;
        switch (index % 6) {
        case 0:
            voice.oscillator[n].set(0, curves::nonZero(v));
            break;
        case 1:
            voice.oscillator[n].set(3, v);
            break;
        case 2:
            voice.oscillator[n].set(1, curves::semitones(v));
            break;
        case 3:
            voice.oscillator[n].set(2, curves::cents(v));
            break;
        case 4:
            voice.mixer.set(n, curves::gain(v));
            break;
        default:
            voice.mixer.set(4 + n, record);
            break;
        }
        return;
    }

    switch (index) {
    case 18:
        voice.oscLfo.set(Lfo::kMode, record);
        break;
    case 41:
        voice.dcfLfo.set(Lfo::kMode, record);
        break;
    case 19:
        voice.oscLfo.set(Lfo::kWaveform, static_cast<float>(curves::menu5(v)));
        break;
    case 42:
        voice.dcfLfo.set(Lfo::kWaveform, static_cast<float>(curves::menu5(v)));
        break;
    case 20:
        voice.oscLfo.set(Lfo::kSpeed, curves::speed(v));
        break;
    case 43:
        voice.dcfLfo.set(Lfo::kSpeed, curves::speed(v));
        break;
    case 21:
    case 22:
    case 23:
        voice.pwmDepth[index - 21].set(0, v * 0.5f);
        break;
    case 24:
        voice.pitchMod[0].set(0, v * 100.0f);
        break;
    case 25:
    case 26:
        // Oscillators 2 and 3 take whole cents of vibrato depth.
        voice.pitchMod[index - 24].set(0, std::floor(v * 100.0f));
        break;
    case 27:
        voice.mixer.set(3, curves::gain(v));
        break;
    case 28:
        voice.mixer.set(7, record);
        break;
    case 29:
        voice.dcf.set(Dcf::kType, curves::nonZero(v));
        break;
    case 30:
        voice.dcf.set(Dcf::kCutoff, v);
        break;
    case 31:
        voice.dcf.set(Dcf::kResonance, v);
        break;
    case 32:
        voice.cutoffMod.set(CutoffMod::kEnvDepth, (v - 0.5f) * 2.0f);
        break;
    case 33:
        voice.dcfEnvelope.set(Envelope::kAttackTime, curves::attackTime(v));
        break;
    case 34:
        voice.dcfEnvelope.set(Envelope::kDecayTime, curves::decayTime(v));
        break;
    case 35:
        voice.dcfEnvelope.set(Envelope::kSustainLevel, v);
        break;
    case 36:
        voice.dcfEnvelope.set(Envelope::kReleaseTime, curves::releaseTime(v));
        break;
    case 37:
        voice.ampEnvelope.set(Envelope::kAttackTime, curves::attackTime(v));
        break;
    case 38:
        voice.ampEnvelope.set(Envelope::kDecayTime, curves::decayTime(v));
        break;
    case 39:
        voice.ampEnvelope.set(Envelope::kSustainLevel, v * 0.898f + 0.002f);
        break;
    case 40:
        voice.ampEnvelope.set(Envelope::kReleaseTime, curves::releaseTime(v));
        // The release falls by 96 dB in 4.8 release times; after that the voice is idle.
        controls.idleThreshold = saturatingInt(curves::releaseTime(v) * engineSampleRate * 4.8f);
        break;
    case 44:
        voice.cutoffMod.set(CutoffMod::kLfoDepth, v);
        break;
    case 45:
        voice.outputAmp.set(0, curves::gain(v));
        break;
    case 46:
        voice.glide.set(0, record);
        break;
    case 47:
        voice.glide.set(1, curves::glideRate(v));
        break;
    case 48:
        voice.ampEnvelope.set(Envelope::kTriggerMode, record);
        voice.dcfEnvelope.set(Envelope::kTriggerMode, record);
        voice.oscLfo.set(Lfo::kTriggerMode, record);
        voice.dcfLfo.set(Lfo::kTriggerMode, record);
        break;
    case 49:
        voice.dcf.set(Dcf::kNorm, v);
        break;
    case 50:
    case 51:
    case 52:
        voice.pitchMod[index - 50].set(1, curves::semitones(v) * 100.0f);
        break;
    case 53:
        voice.cutoffMod.set(CutoffMod::kBendDepth, v - 0.5f);
        break;
    case 54:
    case 55:
    case 56:
        voice.pitchMod[index - 54].set(2, v * 100.0f);
        break;
    case 57:
        voice.cutoffMod.set(CutoffMod::kModWheelDepth, v - 0.5f);
        break;
    case 58:
        engineParams.velocityCurveMode = saturatingInt(curves::roundHalfUp(v * 100.0f));
        voice.outputAmp.set(2, v);
        break;
    case 59:
        voice.cutoffMod.set(CutoffMod::kVelocityDepth, v - 0.5f);
        break;
    case 61:
        voice.outputAmp.set(1, v);
        break;
    default:
        break;
    }
}

float kestu::getParameter(VstInt32 index)
{
    // Programs read back as current whatever their stored marker says.
    if (index == parameters::formatMarker)
        return 1.0f;
    if (parameters::isHostParameter(index))
        return recordValue(index, inbox.value(index));
    if (index == parameters::kMidiLearnMode)
        return learnMode;
    return 0.0f;
}

void kestu::getParameterName(VstInt32 index, char* text)
{
    std::strcpy(text, parameters::nameOf(index));
}

void kestu::getParameterLabel(VstInt32 index, char* label)
{
    std::strcpy(label, parameters::labelOf(index));
}

void kestu::getParameterDisplay(VstInt32 index, char* text)
{
    if (parameters::isHostParameter(index))
        parameters::formatDisplay(index, recordValue(index, inbox.value(index)), text);
    else
        text[0] = '\0';
}
