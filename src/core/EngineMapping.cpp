// Each parameter's way into the engine: the curve that turns 0..1 into
// engine units and the module setting it drives.

#include "core/EngineMapping.h"

#include "core/ControlRenderer.h"
#include "core/EngineParams.h"
#include "core/Voice.h"
#include "programs/ParameterCurves.h"

#include <cmath>
#include <cstdint>

namespace {

using namespace parameters;
using Mapping = std::array<EngineSetting, count>;
using E = EngineTargets;

// Out-of-range values must not turn into undefined integer conversions.
std::int32_t saturatingInt(float x)
{
    if (!(x < 2147483520.0f)) // also catches NaN
        return INT32_MAX;
    if (x < -2147483520.0f)
        return INT32_MIN;
    return static_cast<std::int32_t>(x);
}

template <int N>
constexpr void mapOscillator(Mapping& m)
{
    m[ofOscillator(kOsc1Waveform, N)] = [](E& e, float v, float) {
        e.voice.oscillator[N].set(BandLimitedOscillator::kWaveform, curves::nonZero(v));
    };
    m[ofOscillator(kOsc1Pulsewidth, N)] = [](E& e, float v, float) {
        e.voice.oscillator[N].set(BandLimitedOscillator::kPulseWidth, v);
    };
    m[ofOscillator(kOsc1Transpose, N)] = [](E& e, float v, float) {
        e.voice.oscillator[N].set(BandLimitedOscillator::kTranspose, curves::semitones(v));
    };
    m[ofOscillator(kOsc1FineTune, N)] = [](E& e, float v, float) {
        e.voice.oscillator[N].set(BandLimitedOscillator::kFineTune, curves::cents(v));
    };
    m[ofOscillator(kOsc1Level, N)] = [](E& e, float v, float) { e.voice.mixer.set(Mixer::levelOf(N), curves::gain(v)); };
    m[ofOscillator(kOsc1On, N)] = [](E& e, float, float on) { e.voice.mixer.set(Mixer::switchOf(N), on); };

    m[kOsc1LfoPwm + N] = [](E& e, float v, float) { e.voice.pwmDepth[N].set(PwmDepth::kDepth, v * 0.5f); };
    m[kOsc1LfoPitch + N] = [](E& e, float v, float) {
        // Oscillators 2 and 3 take whole cents of vibrato depth.
        const float cents = v * 100.0f;
        e.voice.pitchMod[N].set(PitchMod::kLfoDepth, N == 0 ? cents : std::floor(cents));
    };
    m[kOsc1BendRange + N] = [](E& e, float v, float) {
        e.voice.pitchMod[N].set(PitchMod::kBendRange, curves::semitones(v) * 100.0f);
    };
    m[kOsc1ModWheel + N] = [](E& e, float v, float) {
        e.voice.pitchMod[N].set(PitchMod::kModWheelDepth, v * 100.0f);
    };
}

constexpr Mapping makeMapping()
{
    Mapping m{};
    for (EngineSetting& setting : m)
        setting = [](E&, float, float) {};
    mapOscillator<0>(m);
    mapOscillator<1>(m);
    mapOscillator<2>(m);

    m[kOscLfoMode] = [](E& e, float, float on) { e.voice.oscLfo.set(Lfo::kMode, on); };
    m[kOscLfoWaveform] = [](E& e, float v, float) { e.voice.oscLfo.set(Lfo::kWaveform, float(curves::menu5(v))); };
    m[kOscLfoSpeed] = [](E& e, float v, float) { e.voice.oscLfo.set(Lfo::kSpeed, curves::speed(v)); };
    m[kDcfLfoMode] = [](E& e, float, float on) { e.voice.dcfLfo.set(Lfo::kMode, on); };
    m[kDcfLfoWaveform] = [](E& e, float v, float) { e.voice.dcfLfo.set(Lfo::kWaveform, float(curves::menu5(v))); };
    m[kDcfLfoSpeed] = [](E& e, float v, float) { e.voice.dcfLfo.set(Lfo::kSpeed, curves::speed(v)); };

    m[kNoiseLevel] = [](E& e, float v, float) { e.voice.mixer.set(Mixer::kNoiseLevel, curves::gain(v)); };
    m[kNoiseOn] = [](E& e, float, float on) { e.voice.mixer.set(Mixer::kNoiseOn, on); };

    m[kDcfType] = [](E& e, float v, float) { e.voice.dcf.set(Dcf::kType, curves::nonZero(v)); };
    m[kCutoff] = [](E& e, float v, float) { e.voice.dcf.set(Dcf::kCutoff, v); };
    m[kResonance] = [](E& e, float v, float) { e.voice.dcf.set(Dcf::kResonance, v); };
    m[kDcfNorm] = [](E& e, float v, float) { e.voice.dcf.set(Dcf::kNorm, v); };

    m[kDcfEnvDepth] = [](E& e, float v, float) { e.voice.cutoffMod.set(CutoffMod::kEnvDepth, (v - 0.5f) * 2.0f); };
    m[kDcfLfoDepth] = [](E& e, float v, float) { e.voice.cutoffMod.set(CutoffMod::kLfoDepth, v); };
    m[kBendCutoff] = [](E& e, float v, float) { e.voice.cutoffMod.set(CutoffMod::kBendDepth, v - 0.5f); };
    m[kModWheelCutoff] = [](E& e, float v, float) { e.voice.cutoffMod.set(CutoffMod::kModWheelDepth, v - 0.5f); };
    m[kVelocityCutoff] = [](E& e, float v, float) { e.voice.cutoffMod.set(CutoffMod::kVelocityDepth, v - 0.5f); };

    m[kDcfAttack] = [](E& e, float v, float) { e.voice.dcfEnvelope.set(Envelope::kAttackTime, curves::attackTime(v)); };
    m[kDcfDecay] = [](E& e, float v, float) { e.voice.dcfEnvelope.set(Envelope::kDecayTime, curves::decayTime(v)); };
    m[kDcfSustain] = [](E& e, float v, float) { e.voice.dcfEnvelope.set(Envelope::kSustainLevel, v); };
    m[kDcfRelease] = [](E& e, float v, float) {
        e.voice.dcfEnvelope.set(Envelope::kReleaseTime, curves::releaseTime(v));
    };
    m[kAttack] = [](E& e, float v, float) { e.voice.ampEnvelope.set(Envelope::kAttackTime, curves::attackTime(v)); };
    m[kDecay] = [](E& e, float v, float) { e.voice.ampEnvelope.set(Envelope::kDecayTime, curves::decayTime(v)); };
    m[kSustain] = [](E& e, float v, float) {
        e.voice.ampEnvelope.set(Envelope::kSustainLevel, v * 0.898f + 0.002f);
    };
    m[kRelease] = [](E& e, float v, float) {
        e.voice.ampEnvelope.set(Envelope::kReleaseTime, curves::releaseTime(v));
        // The release falls by 96 dB in 4.8 release times; after that the voice is idle.
        e.controls.idleThreshold = saturatingInt(curves::releaseTime(v) * e.sampleRate * 4.8f);
    };

    m[kVolume] = [](E& e, float v, float) { e.voice.outputAmp.set(OutputAmp::kVolume, curves::gain(v)); };
    m[kPortamentoOn] = [](E& e, float, float on) { e.voice.glide.set(Glide::kEnabled, on); };
    m[kPortamentoSpeed] = [](E& e, float v, float) { e.voice.glide.set(Glide::kSpeed, curves::glideRate(v)); };
    m[kTriggerMode] = [](E& e, float, float on) {
        e.voice.ampEnvelope.set(Envelope::kTriggerMode, on);
        e.voice.dcfEnvelope.set(Envelope::kTriggerMode, on);
        e.voice.oscLfo.set(Lfo::kTriggerMode, on);
        e.voice.dcfLfo.set(Lfo::kTriggerMode, on);
    };
    m[kVelocityCurve] = [](E& e, float v, float) {
        e.record.velocityCurveMode = saturatingInt(curves::roundHalfUp(v * 100.0f));
        e.voice.outputAmp.set(OutputAmp::kVelocityOn, v);
    };
    m[kVelocityDepth] = [](E& e, float v, float) { e.voice.outputAmp.set(OutputAmp::kVelocityDepth, v); };
    return m;
}

} // namespace

constinit const std::array<EngineSetting, parameters::count> engineMapping = makeMapping();
