// A host that does at random everything a real host may do to the plug-in,
// through the VST 2.x interface of the built library only: block sizes from 1
// to 20000, suspend and resume with sample rates from 8 kHz to 384 kHz,
// program changes, automation of any parameter with any value, and every kind
// of MIDI message at offsets inside and outside the block. Every output sample
// must be finite and no larger than the voice can get in a steady state.
//
//   random-host LIBRARY [--seed N] [--seconds AUDIO_SECONDS]
//
// Prints one line: seed, audio seconds, blocks, worst peak and where it was;
// exits 1 at the first non-finite or too large sample, with the same line.

#include "vst2/Vst2Abi.h"

#include <dlfcn.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

using namespace vst;

namespace {

// The loudest steady state the voice reaches: the filter's largest gain at
// full resonance over every cutoff, type and norm (1666.5, the low-pass with
// norm at the top of the table, where the normalisation's cosine of 4w is
// inexact) times the largest mixer output (three narrow pulses and the noise
// at +6 dB peak at 16.3) is 27164; the filter holds its output at 27500. Then
// the largest output gain (volume +6 dB). A pole outside the unit circle would
// run far past it, to infinity.
constexpr double kSteadyStateMaximum = 27500.0 * 1.9953;

constexpr int kLongestBlock = 20000;
constexpr float kSampleRates[] = {8000,  11025,  16000,  22050,  32000,  44100, 48000,
                                  88200, 96000, 176400, 192000, 352800, 384000};

VstIntPtr hostCallback(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float)
{
    return opcode == audioMasterVersion ? 2400 : 0;
}

struct Worst {
    double peak = 0.0;
    long long block = 0;
    float rate = 0.0f;
};

class RandomHost {
public:
    RandomHost(AEffect* effect, std::uint64_t seed) : effect(effect), random(seed)
    {
        left.resize(kLongestBlock);
        right.resize(kLongestBlock);
        events.reserve(64);
        eventList.resize(sizeof(VstEvents) + 64 * sizeof(VstEvent*));
        dispatch(effOpen);
        changeRate();
        dispatch(effMainsChanged, 0, 1);
    }

    ~RandomHost()
    {
        dispatch(effMainsChanged, 0, 0);
        dispatch(effClose);
    }

    // Plays one host block; false when the output went wrong.
    bool step()
    {
        if (chance(0.002)) {
            dispatch(effMainsChanged, 0, 0);
            changeRate();
            dispatch(effMainsChanged, 0, 1);
        }
        if (chance(0.01))
            dispatch(effSetProgram, 0, pick(0, 63));
        const int automations = chance(0.3) ? pick(1, 8) : 0;
        for (int i = 0; i < automations; ++i)
            effect->setParameter(effect, pick(0, 71), anyValue());

        // Hosts mostly keep to the size they announced, some pass longer ones.
        const int n = chance(0.9) ? pick(1, announcedBlock) : pick(1, kLongestBlock);
        sendMidi(n);
        float* outputs[2] = {left.data(), chance(0.05) ? left.data() : right.data()};
        effect->processReplacing(effect, nullptr, outputs, n);
        ++blocks;
        audioSeconds += n / double(rate);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < n; ++i) {
                const double x = std::fabs(double(outputs[c][i]));
                if (!(x <= kSteadyStateMaximum)) { // NaN fails too
                    worst = {x, blocks, rate};
                    return false;
                }
                if (x > worst.peak)
                    worst = {x, blocks, rate};
            }
        return true;
    }

    // What the voice was set to, for reproducing a failure.
    void printParameters() const
    {
        std::printf("parameters:");
        for (VstInt32 i = 0; i < 62; ++i)
            std::printf(" %d=%.9g", i, double(effect->getParameter(effect, i)));
        std::printf("\n");
    }

    double seconds() const { return audioSeconds; }
    long long blockCount() const { return blocks; }
    const Worst& worstPeak() const { return worst; }

private:
    VstIntPtr dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr, float opt = 0)
    {
        return effect->dispatcher(effect, opcode, index, value, ptr, opt);
    }

    bool chance(double p) { return std::uniform_real_distribution<double>(0.0, 1.0)(random) < p; }
    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }

    float anyValue()
    {
        const float nan = std::numeric_limits<float>::quiet_NaN();
        const float infinity = std::numeric_limits<float>::infinity();
        const float odd[] = {-1.0f, 2.0f, 1e30f, -1e30f, nan, infinity, -infinity, 0.0f, 1.0f, 0.5f};
        if (chance(0.05))
            return odd[pick(0, 9)];
        if (chance(0.2)) // the menu steps and the semitone grid
            return float(pick(0, 48)) / (chance(0.5) ? 100.0f : 48.0f);
        return std::uniform_real_distribution<float>(0.0f, 1.0f)(random);
    }

    void changeRate()
    {
        rate = kSampleRates[pick(0, int(std::size(kSampleRates)) - 1)];
        announcedBlock = chance(0.5) ? 1 << pick(4, 14) : pick(1, kLongestBlock);
        dispatch(effSetSampleRate, 0, 0, nullptr, rate);
        dispatch(effSetBlockSize, 0, announcedBlock);
    }

    void sendMidi(int n)
    {
        events.clear();
        const int count = chance(0.5) ? pick(0, 6) : 0;
        for (int i = 0; i < count; ++i) {
            VstMidiEvent event{};
            event.type = chance(0.02) ? VstInt32(kVstSysExType) : VstInt32(kVstMidiType);
            event.byteSize = sizeof(VstMidiEvent);
            // Mostly inside the block, sometimes before or past it.
            event.deltaFrames = chance(0.9) ? pick(0, n - 1) : pick(-n, 2 * n);
            static constexpr int kStatus[] = {0x80, 0x90, 0x90, 0x90, 0xA0, 0xB0, 0xB0, 0xC0, 0xD0, 0xE0, 0xF0, 0xF8};
            const int status = kStatus[pick(0, int(std::size(kStatus)) - 1)] | (chance(0.9) ? 0 : pick(0, 15));
            int data1 = pick(0, 127);
            if ((status & 0xF0) == 0xB0 && chance(0.3))
                data1 = chance(0.5) ? 1 : (chance(0.5) ? 120 : 123);
            if ((status & 0xF0) == 0x90 || (status & 0xF0) == 0x80)
                data1 = pick(24, 96);
            event.midiData[0] = char(status);
            event.midiData[1] = char(chance(0.99) ? data1 : pick(128, 255)); // some bytes out of range
            event.midiData[2] = char(pick(0, 127));
            events.push_back(event);
        }
        auto* list = reinterpret_cast<VstEvents*>(eventList.data());
        list->numEvents = VstInt32(events.size());
        for (std::size_t i = 0; i < events.size(); ++i)
            list->events[i] = reinterpret_cast<VstEvent*>(&events[i]);
        dispatch(effProcessEvents, 0, 0, list);
    }

    AEffect* effect;
    std::mt19937_64 random;
    std::vector<float> left, right;
    std::vector<VstMidiEvent> events;
    std::vector<unsigned char> eventList;
    float rate = 44100.0f;
    int announcedBlock = 512;
    long long blocks = 0;
    double audioSeconds = 0.0;
    Worst worst;
};

void report(std::uint64_t seed, const RandomHost& host, const char* verdict)
{
    const Worst& w = host.worstPeak();
    std::printf("seed %llu: %.1f audio seconds, %lld blocks, worst peak %.6g (block %lld at %.0f Hz): %s\n",
                static_cast<unsigned long long>(seed), host.seconds(), host.blockCount(), w.peak, w.block,
                double(w.rate), verdict);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s LIBRARY [--seed N] [--seconds AUDIO_SECONDS]\n", argv[0]);
        return 2;
    }
    std::uint64_t seed = 1;
    double seconds = 60.0;
    for (int i = 2; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--seed") == 0)
            seed = std::strtoull(argv[i + 1], nullptr, 10);
        else if (std::strcmp(argv[i], "--seconds") == 0)
            seconds = std::strtod(argv[i + 1], nullptr);
    }

    void* library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        std::fprintf(stderr, "%s\n", dlerror());
        return 2;
    }
    using EntryPoint = AEffect* (*)(HostCallback);
    auto create = reinterpret_cast<EntryPoint>(dlsym(library, "VSTPluginMain"));
    AEffect* effect = create != nullptr ? create(hostCallback) : nullptr;
    if (effect == nullptr) {
        std::fprintf(stderr, "%s made no plug-in\n", argv[1]);
        return 2;
    }

    bool good = true;
    {
        RandomHost host(effect, seed);
        while (good && host.seconds() < seconds)
            good = host.step();
        report(seed, host, good ? "ok" : "FAILED");
        if (!good)
            host.printParameters();
    }
    dlclose(library);
    return good ? 0 : 1;
}
