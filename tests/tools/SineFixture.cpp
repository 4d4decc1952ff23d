// A tiny VST 2.x instrument for testing hosts: one cosine voice per MIDI note,
// starting at full amplitude on the exact frame of its note-on, so onsets can
// be found to the sample and pitch measured by FFT.
//
// It stays silent unless the host behaved: version 2400 or later, the sample
// rate it set is the one it reports back, and processing was resumed and
// started. Parameter 0 scales the level; program 1 plays an octave higher.
// MIDI program changes wait for the next effIdle, as in synths that defer them.
//
// Build variants (one define each) exercise the host's refusals and fallbacks.

#include "vst2/Vst2Abi.h"

#include <cmath>
#include <csignal>
#include <cstring>
#include <numbers>

namespace {

constexpr int kMaxEvents = 512;

struct Fixture {
    vst::AEffect effect{};
    vst::HostCallback host = nullptr;
    double sampleRate = 0.0;
    bool resumed = false;
    bool started = false;
    bool hostOk = false;
    int note = -1;
    double phase = 0.0;
    float gain = 1.0f;
    int program = 0;
    int pendingProgram = -1;
    int eventCount = 0;
    vst::VstMidiEvent events[kMaxEvents];
};

Fixture* self(vst::AEffect* e) { return static_cast<Fixture*>(e->object); }

void handleMidi(Fixture& f, const char* data)
{
    const auto status = static_cast<unsigned char>(data[0]) & 0xF0;
    const int key = data[1] & 0x7F;
    const int velocity = data[2] & 0x7F;
    if (status == 0x90 && velocity > 0) {
        f.note = key;
        f.phase = 0.0;
    } else if ((status == 0x80 || status == 0x90) && key == f.note) {
        f.note = -1;
    } else if (status == 0xC0) {
        f.pendingProgram = key;
    }
}

vst::VstIntPtr VST_CALL dispatcher(vst::AEffect* e, vst::VstInt32 opcode, vst::VstInt32, vst::VstIntPtr value,
                                   void* ptr, float opt)
{
    Fixture& f = *self(e);
    switch (opcode) {
    case vst::effClose:
        delete &f;
        return 1;
    case vst::effSetSampleRate:
        f.sampleRate = opt;
        return 1;
    case vst::effSetProgram:
        if (value >= 0 && value < e->numPrograms)
            f.program = int(value);
        return 1;
    case vst::effGetProgram:
        return f.program;
    case vst::effMainsChanged:
        f.resumed = value != 0;
        if (f.resumed)
            f.hostOk = f.host(e, vst::audioMasterVersion, 0, 0, nullptr, 0) >= 2400 &&
                       double(f.host(e, vst::audioMasterGetSampleRate, 0, 0, nullptr, 0)) == f.sampleRate &&
                       f.host(e, vst::audioMasterWantMidi, 0, 1, nullptr, 0) == 1;
        return 0;
    case vst::effStartProcess:
        f.started = true;
        return 1;
    case vst::effStopProcess:
        f.started = false;
        return 1;
    case vst::effIdle:
        if (f.pendingProgram >= 0 && f.pendingProgram < e->numPrograms)
            f.program = f.pendingProgram;
        f.pendingProgram = -1;
        return 1;
    case vst::effProcessEvents: {
        const auto* list = static_cast<const vst::VstEvents*>(ptr);
        f.eventCount = 0;
        for (int i = 0; i < list->numEvents && f.eventCount < kMaxEvents; ++i)
            if (list->events[i]->type == vst::kVstMidiType)
                std::memcpy(&f.events[f.eventCount++], list->events[i], sizeof(vst::VstMidiEvent));
        return 1;
    }
    case vst::effGetEffectName:
        std::strcpy(static_cast<char*>(ptr), "Sine fixture");
        return 1;
    case vst::effCanDo:
        return std::strcmp(static_cast<const char*>(ptr), "receiveVstMidiEvent") == 0 ? 1 : -1;
    default:
        return 0;
    }
}

void render(vst::AEffect* e, float** outputs, vst::VstInt32 frames, bool accumulate)
{
    Fixture& f = *self(e);
    int next = 0;
    for (vst::VstInt32 i = 0; i < frames; ++i) {
        while (next < f.eventCount && f.events[next].deltaFrames <= i)
            handleMidi(f, f.events[next++].midiData);
        float sample = 0.0f;
        if (f.note >= 0 && f.resumed && f.started && f.hostOk) {
            const double hz = 440.0 * std::exp2((f.note - 69) / 12.0) * (f.program == 1 ? 2.0 : 1.0);
            sample = float(0.5 * f.gain * std::cos(f.phase));
            f.phase += 2.0 * std::numbers::pi * hz / f.sampleRate;
        }
        for (int c = 0; c < e->numOutputs; ++c)
            outputs[c][i] = accumulate ? outputs[c][i] + sample : sample;
    }
    f.eventCount = 0;
}

void VST_CALL processReplacing(vst::AEffect* e, float**, float** outputs, vst::VstInt32 frames)
{
#if defined(FIXTURE_CRASHES)
    std::raise(SIGSEGV);
#endif
    render(e, outputs, frames, false);
}

void VST_CALL processAccumulating(vst::AEffect* e, float**, float** outputs, vst::VstInt32 frames)
{
    render(e, outputs, frames, true);
}

void VST_CALL setParameter(vst::AEffect* e, vst::VstInt32 index, float value)
{
    if (index == 0)
        self(e)->gain = value;
}

float VST_CALL getParameter(vst::AEffect* e, vst::VstInt32 index) { return index == 0 ? self(e)->gain : 0.0f; }

[[maybe_unused]] vst::AEffect* create(vst::HostCallback host)
{
    if (host == nullptr || host(nullptr, vst::audioMasterVersion, 0, 0, nullptr, 0) == 0)
        return nullptr;
#if defined(FIXTURE_BAD_MAGIC)
    // A host cannot close what it does not recognise, so nothing is allocated.
    static Fixture unclosable;
    auto* f = &unclosable;
#else
    auto* f = new Fixture;
#endif
    f->host = host;
    vst::AEffect& e = f->effect;
    e.magic = vst::kEffectMagic;
    e.dispatcher = &dispatcher;
    e.setParameter = &setParameter;
    e.getParameter = &getParameter;
    e.numPrograms = 2;
    e.numParams = 1;
    e.numInputs = 0;
    e.numOutputs = 2;
    e.flags = vst::effFlagsIsSynth | vst::effFlagsCanReplacing;
    e.ioRatio = 1.0f;
    e.object = f;
    e.uniqueID = vst::fourCharCode('S', 'i', 'n', 'F');
    e.version = 1;
    e.process = &processAccumulating;
    e.processReplacing = &processReplacing;
#if defined(FIXTURE_MONO_ACCUMULATING)
    e.numOutputs = 1;
    e.flags = vst::effFlagsIsSynth;
    e.processReplacing = nullptr;
#elif defined(FIXTURE_BAD_MAGIC)
    e.magic = vst::fourCharCode('N', 'o', 'p', 'e');
#elif defined(FIXTURE_NO_OUTPUTS)
    e.numOutputs = 0;
#endif
    return &e;
}

} // namespace

#define FIXTURE_EXPORT extern "C" __attribute__((visibility("default")))

#if defined(FIXTURE_MONO_ACCUMULATING)
// Older plug-ins export only `main`; the label keeps the compiler from
// treating this as the program's main function.
FIXTURE_EXPORT vst::AEffect* fixtureMain(vst::HostCallback host) __asm__("main");
FIXTURE_EXPORT vst::AEffect* fixtureMain(vst::HostCallback host) { return create(host); }
#elif defined(FIXTURE_RETURNS_NULL)
FIXTURE_EXPORT vst::AEffect* VSTPluginMain(vst::HostCallback) { return nullptr; }
#elif defined(FIXTURE_NO_ENTRY)
FIXTURE_EXPORT int fixtureNothingToSeeHere() { return 0; }
#else
FIXTURE_EXPORT vst::AEffect* VSTPluginMain(vst::HostCallback host) { return create(host); }
#endif
