// Kestu.clap in a CLAP host of our own: its descriptor, ports, sound,
// parameters, state and editor, each compared with the VST 2.x library's.

#include "ClapTestHost.h"
#include "Vst2Reference.h"
#include "programs/ParameterTable.h"

#include <clap/ext/audio-ports.h>
#include <clap/ext/gui.h>
#include <clap/ext/note-ports.h>
#include <clap/ext/params.h>
#include <clap/ext/state.h>
#include <clap/plugin-features.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iomanip>
#include <random>
#include <set>
#include <string>
#include <vector>

using claptest::ClapLibrary;
using claptest::EventList;
using claptest::HostedPlugin;
using claptest::Vst2Reference;

namespace {

const clap_plugin_params_t* paramsOf(const HostedPlugin& p)
{
    return p.extension<clap_plugin_params_t>(CLAP_EXT_PARAMS);
}

// A phrase that reaches every kind of MIDI the synth reads: notes from 24 to
// 96 at many velocities, legato overlaps, pitch bend, the mod wheel, a
// controller, a program change and all-notes-off, by absolute frame.
struct TimedMessage {
    std::int64_t frame;
    std::uint8_t bytes[3];
};

std::vector<TimedMessage> phrase(double sampleRate)
{
    std::vector<TimedMessage> messages;
    auto at = [&](double seconds, std::uint8_t a, std::uint8_t b, std::uint8_t c) {
        messages.push_back({static_cast<std::int64_t>(seconds * sampleRate), {a, b, c}});
    };
    double t = 0.0;
    for (int note = 24, step = 0; note <= 96; note += 9, ++step) {
        at(t, 0x90, static_cast<std::uint8_t>(note), static_cast<std::uint8_t>(1 + (step * 37) % 127));
        at(t + 0.02, 0xE0, static_cast<std::uint8_t>(step * 13 % 128), static_cast<std::uint8_t>(40 + step * 5));
        at(t + 0.03, 0xB0, 1, static_cast<std::uint8_t>(step * 15));
        // Every other note is released after the next one starts: legato.
        at(t + (step % 2 == 0 ? 0.05 : 0.09), 0x80, static_cast<std::uint8_t>(note), 64);
        t += 0.07;
    }
    at(t, 0xC0, 7, 0);
    at(t + 0.05, 0x90, 60, 127);
    at(t + 0.1, 0xB0, 74, 90);
    at(t + 0.15, 0xB0, 123, 0);
    std::stable_sort(messages.begin(), messages.end(),
                     [](const TimedMessage& a, const TimedMessage& b) { return a.frame < b.frame; });
    return messages;
}

struct RenderCase {
    double sampleRate;
    std::uint32_t blockSize;
};

// Renders the phrase through both formats block by block, idling both
// between blocks about every 30 ms as hosts do; notes go to the CLAP plug-in
// as CLAP note events when asNotes is set, otherwise as MIDI events.
void renderBoth(const RenderCase& c, bool asNotes, HostedPlugin& clap, Vst2Reference& vst2,
                std::vector<float>& clapOut, std::vector<float>& vst2Out)
{
    ASSERT_TRUE(clap.activate(c.sampleRate, c.blockSize));
    vst2.start(c.sampleRate, static_cast<int>(c.blockSize));
    const std::vector<TimedMessage> messages = phrase(c.sampleRate);
    const auto total = static_cast<std::int64_t>(messages.back().frame + c.sampleRate * 0.1);
    const std::int64_t idleEvery = std::max<std::int64_t>(1, static_cast<std::int64_t>(0.03 * c.sampleRate) / c.blockSize);
    std::size_t next = 0;
    EventList events;
    std::vector<Vst2Reference::Message> vstMessages;
    for (std::int64_t start = 0, block = 0; start < total; start += c.blockSize, ++block) {
        events.clear();
        vstMessages.clear();
        for (; next < messages.size() && messages[next].frame < start + c.blockSize; ++next) {
            const TimedMessage& m = messages[next];
            const auto offset = static_cast<std::uint32_t>(m.frame - start);
            vstMessages.push_back({static_cast<std::int32_t>(offset), {m.bytes[0], m.bytes[1], m.bytes[2]}});
            const int kind = m.bytes[0] & 0xF0;
            if (asNotes && (kind == 0x90 || kind == 0x80))
                events.note(kind == 0x90 ? CLAP_EVENT_NOTE_ON : CLAP_EVENT_NOTE_OFF, offset, m.bytes[1],
                            m.bytes[2] / 127.0);
            else
                events.midi(offset, m.bytes[0], m.bytes[1], m.bytes[2]);
        }
        ASSERT_EQ(clap.process(c.blockSize, &events), CLAP_PROCESS_CONTINUE);
        vst2.process(static_cast<int>(c.blockSize), vstMessages);
        for (std::uint32_t i = 0; i < c.blockSize; ++i) {
            clapOut.push_back(clap.left[i]);
            clapOut.push_back(clap.right[i]);
            vst2Out.push_back(vst2.left[i]);
            vst2Out.push_back(vst2.right[i]);
        }
        if ((block + 1) % idleEvery == 0) {
            clap.idle();
            vst2.dispatch(vst::effIdle);
        }
    }
}

double rms(const std::vector<float>& samples)
{
    double sum = 0.0;
    for (float s : samples)
        sum += double(s) * s;
    return samples.empty() ? 0.0 : std::sqrt(sum / double(samples.size()));
}

class ClapHostTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(library.ok()) << library.error(); }
    ClapLibrary library{claptest::builtLibrary(KESTU_CLAP_LIBRARY)};
};

} // namespace

TEST_F(ClapHostTest, TheFactoryOffersKestuAndNothingElse)
{
    ASSERT_EQ(library.factory->get_plugin_count(library.factory), 1u);
    const clap_plugin_descriptor_t* d = library.factory->get_plugin_descriptor(library.factory, 0);
    ASSERT_NE(d, nullptr);
    EXPECT_STREQ(d->id, "com.nerovask.kestu");
    EXPECT_STREQ(d->name, "Kestu");
    EXPECT_STREQ(d->vendor, "Nerovask");
    EXPECT_TRUE(clap_version_is_compatible(d->clap_version));
    std::set<std::string> features;
    for (const char* const* f = d->features; *f != nullptr; ++f)
        features.insert(*f);
    EXPECT_EQ(features, (std::set<std::string>{CLAP_PLUGIN_FEATURE_INSTRUMENT, CLAP_PLUGIN_FEATURE_SYNTHESIZER,
                                               CLAP_PLUGIN_FEATURE_MONO, CLAP_PLUGIN_FEATURE_STEREO}));
    EXPECT_EQ(library.factory->get_plugin_descriptor(library.factory, 1), nullptr);
    EXPECT_EQ(library.entry->get_factory("clap.unknown-factory"), nullptr);
    HostedPlugin stranger(library, "com.nerovask.other");
    EXPECT_EQ(stranger.plugin, nullptr);
}

TEST_F(ClapHostTest, OneStereoOutputAndOneNoteInputPreferringMidi)
{
    HostedPlugin p(library);
    ASSERT_NE(p.plugin, nullptr);
    const auto* audio = p.extension<clap_plugin_audio_ports_t>(CLAP_EXT_AUDIO_PORTS);
    ASSERT_NE(audio, nullptr);
    EXPECT_EQ(audio->count(p.plugin, true), 0u);
    ASSERT_EQ(audio->count(p.plugin, false), 1u);
    clap_audio_port_info_t port{};
    ASSERT_TRUE(audio->get(p.plugin, 0, false, &port));
    EXPECT_EQ(port.channel_count, 2u);
    EXPECT_STREQ(port.port_type, CLAP_PORT_STEREO);
    EXPECT_TRUE(port.flags & CLAP_AUDIO_PORT_IS_MAIN);

    const auto* notes = p.extension<clap_plugin_note_ports_t>(CLAP_EXT_NOTE_PORTS);
    ASSERT_NE(notes, nullptr);
    EXPECT_EQ(notes->count(p.plugin, false), 0u);
    ASSERT_EQ(notes->count(p.plugin, true), 1u);
    clap_note_port_info_t info{};
    ASSERT_TRUE(notes->get(p.plugin, 0, true, &info));
    EXPECT_EQ(info.preferred_dialect, static_cast<std::uint32_t>(CLAP_NOTE_DIALECT_MIDI));
    EXPECT_TRUE(info.supported_dialects & CLAP_NOTE_DIALECT_CLAP);
    EXPECT_EQ(p.extension<void>("clap.latency"), nullptr);
}

// The same MIDI through CLAP and through VST 2.x gives the same samples,
// bit for bit, from 8 kHz to 384 kHz and from one frame a block to 4096.
TEST_F(ClapHostTest, RendersBitIdenticalToTheVst2Library)
{
    const RenderCase cases[] = {{8000, 1}, {11025, 7}, {22050, 4096}, {44100, 64}, {48000, 333},
                                {96000, 1024}, {192000, 17}, {384000, 1}, {384000, 4096}};
    for (const RenderCase& c : cases)
        for (bool asNotes : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.sampleRate << " Hz, blocks of " << c.blockSize
                                            << (asNotes ? ", CLAP notes" : ", MIDI"));
            HostedPlugin clap(library);
            Vst2Reference vst2(claptest::builtLibrary(KESTU_VST2_LIBRARY));
            ASSERT_TRUE(vst2.ok());
            std::vector<float> clapOut, vst2Out;
            renderBoth(c, asNotes, clap, vst2, clapOut, vst2Out);
            ASSERT_EQ(clapOut.size(), vst2Out.size());
            std::size_t differing = 0;
            std::size_t first = clapOut.size();
            for (std::size_t i = 0; i < clapOut.size(); ++i)
                if (std::memcmp(&clapOut[i], &vst2Out[i], sizeof(float)) != 0) {
                    ++differing;
                    first = std::min(first, i);
                }
            EXPECT_EQ(differing, 0u) << "of " << clapOut.size() << " samples, the first at frame " << first / 2;
            EXPECT_GT(rms(clapOut), 0.01) << "the phrase must be heard";
        }
}

// A parameter event takes effect at its frame: the block renders as a VST 2.x
// host's would with the change made between two shorter blocks.
TEST_F(ClapHostTest, ParameterEventsApplyAtTheirFrame)
{
    HostedPlugin clap(library);
    Vst2Reference vst2(claptest::builtLibrary(KESTU_VST2_LIBRARY));
    ASSERT_TRUE(vst2.ok());
    ASSERT_TRUE(clap.activate(48000, 512));
    vst2.start(48000, 512);

    EventList events;
    events.midi(0, 0x90, 57, 100);
    events.parameter(200, 30, 0.2);  // cutoff
    events.parameter(300, 0, 1.0);   // oscillator 1 waveform: pulse
    events.parameter(300, 2, -12.0); // oscillator 1 an octave down
    events.parameter(450, 60, 0.0);  // the read-only format marker: ignored
    ASSERT_EQ(clap.process(512, &events), CLAP_PROCESS_CONTINUE);

    std::vector<float> expected;
    auto keep = [&](int frames) { expected.insert(expected.end(), vst2.left.begin(), vst2.left.begin() + frames); };
    vst2.process(200, {{0, {0x90, 57, 100}}});
    keep(200);
    vst2.effect->setParameter(vst2.effect, parameters::kCutoff, 0.2f);
    vst2.process(100, {});
    keep(100);
    vst2.effect->setParameter(vst2.effect, parameters::kOsc1Waveform, 0.01f);
    vst2.effect->setParameter(vst2.effect, parameters::kOsc1Transpose, 0.5f - 12.0f / 48.0f);
    vst2.process(212, {});
    keep(212);

    const std::vector<float> actual(clap.left.begin(), clap.left.begin() + 512);
    EXPECT_EQ(actual, expected);
    EXPECT_DOUBLE_EQ(clap.value(parameters::kCutoff), 0.2f);
    EXPECT_EQ(clap.value(parameters::kOsc1Waveform), 1.0);
    EXPECT_EQ(clap.value(parameters::kOsc1Transpose), -12.0);
}

TEST_F(ClapHostTest, ParametersDescribeTheSynthsSixtyTwo)
{
    HostedPlugin p(library);
    Vst2Reference vst2(claptest::builtLibrary(KESTU_VST2_LIBRARY));
    ASSERT_TRUE(vst2.ok());
    const auto* params = paramsOf(p);
    ASSERT_EQ(params->count(p.plugin), 62u);
    for (std::uint32_t i = 0; i < 62; ++i) {
        SCOPED_TRACE(i);
        clap_param_info_t info{};
        ASSERT_TRUE(params->get_info(p.plugin, i, &info));
        EXPECT_EQ(info.id, i);
        const ParameterKind kind = parameters::table[i].kind;
        if (kind == ParameterKind::marker) {
            EXPECT_TRUE(info.flags & CLAP_PARAM_IS_HIDDEN);
            EXPECT_TRUE(info.flags & CLAP_PARAM_IS_READONLY);
            continue;
        }
        char name[256] = {};
        vst2.dispatch(vst::effGetParamName, static_cast<vst::VstInt32>(i), 0, name);
        EXPECT_STREQ(info.name, name);
        const bool stepped = kind == ParameterKind::choice || kind == ParameterKind::semitone || kind == ParameterKind::toggle;
        EXPECT_EQ((info.flags & CLAP_PARAM_IS_STEPPED) != 0, stepped);
        EXPECT_TRUE(info.flags & CLAP_PARAM_IS_AUTOMATABLE);
        EXPECT_LE(info.min_value, info.default_value);
        EXPECT_GE(info.max_value, info.default_value);
        if (stepped) {
            EXPECT_EQ(info.default_value, std::round(info.default_value));
        }
        // A fresh instance holds program 0, whose values sit inside the ranges.
        EXPECT_GE(p.value(i), info.min_value);
        EXPECT_LE(p.value(i), info.max_value);
    }
    clap_param_info_t info{};
    EXPECT_FALSE(params->get_info(p.plugin, 62, &info));
    double v = 0.0;
    EXPECT_FALSE(params->get_value(p.plugin, 62, &v));
}

namespace {

// The synth's own value for a plain CLAP value, as the synth stores them:
// menu entry i as i/100, n semitones as n/48 + 0.5, switches as 0 or 1.
float synthValue(ParameterKind kind, double plain)
{
    switch (kind) {
    case ParameterKind::choice:
        return static_cast<float>(plain) / 100.0f;
    case ParameterKind::semitone:
        return static_cast<float>(plain) * 0.020833334f + 0.5f;
    default:
        return static_cast<float>(plain);
    }
}

} // namespace

// value_to_text shows what the VST 2.x library displays for the same value,
// label included, and text_to_value reads every such text back.
TEST_F(ClapHostTest, ParameterTextsAreThePluginsDisplaysBothWays)
{
    HostedPlugin p(library);
    Vst2Reference vst2(claptest::builtLibrary(KESTU_VST2_LIBRARY));
    ASSERT_TRUE(vst2.ok());
    const auto* params = paramsOf(p);
    int compared = 0;
    for (std::uint32_t i = 0; i < 62; ++i) {
        clap_param_info_t info{};
        ASSERT_TRUE(params->get_info(p.plugin, i, &info));
        if (info.flags & CLAP_PARAM_IS_HIDDEN)
            continue;
        const ParameterKind kind = parameters::table[i].kind;
        const bool stepped = info.flags & CLAP_PARAM_IS_STEPPED;
        const int steps = stepped ? static_cast<int>(info.max_value - info.min_value) : 400;
        for (int s = 0; s <= steps; ++s) {
            const double plain = info.min_value + (info.max_value - info.min_value) * s / steps;
            SCOPED_TRACE(testing::Message() << "parameter " << i << " at " << plain);
            const std::string text = p.text(i, plain);
            vst2.effect->setParameter(vst2.effect, static_cast<vst::VstInt32>(i), synthValue(kind, plain));
            const std::string shown = vst2.display(static_cast<int>(i));
            char bare[256] = {};
            vst2.dispatch(vst::effGetParamDisplay, static_cast<vst::VstInt32>(i), 0, bare);
            if (bare[0] != '\0') {
                ASSERT_EQ(text, shown);
                ++compared;
            }
            double read = -1.0;
            ASSERT_TRUE(params->text_to_value(p.plugin, i, text.c_str(), &read)) << text;
            EXPECT_EQ(p.text(i, read), text);
        }
    }
    EXPECT_GT(compared, 40 * 100);

    double read = 0.0;
    for (const char* text : {"", "loud", "Pulse Hz", "nan"})
        EXPECT_FALSE(params->text_to_value(p.plugin, 4, text, &read)) << text;
    EXPECT_FALSE(params->text_to_value(p.plugin, 99, "1", &read));
}

namespace {

// Plain values a host can hold: a dense sweep of the range, random values,
// the ends, the default, the float neighbours of each (the synth keeps
// floats), and for stepped parameters each step and the points halfway.
std::vector<double> valuesAHostCanHold(const clap_param_info_t& info)
{
    const double low = info.min_value;
    const double high = info.max_value;
    std::vector<double> values{low, high, info.default_value, std::nextafter(low, high), std::nextafter(high, low)};
    constexpr int sweep = 20000;
    for (int s = 0; s <= sweep; ++s)
        values.push_back(low + (high - low) * s / sweep);
    std::mt19937 random(1234u + info.id);
    std::uniform_real_distribution<double> anywhere(low, high);
    for (int r = 0; r < 5000; ++r)
        values.push_back(anywhere(random));
    if (info.flags & CLAP_PARAM_IS_STEPPED)
        for (double step = low; step <= high; step += 1.0)
            values.insert(values.end(), {step, step - 0.5, step + 0.5, std::nextafter(step + 0.5, low),
                                         std::nextafter(step - 0.5, high)});
    const std::size_t chosen = values.size();
    for (std::size_t i = 0; i < chosen; ++i) {
        const float single = static_cast<float>(values[i]);
        values.push_back(std::nextafter(single, -1e9f));
        values.push_back(std::nextafter(single, 1e9f));
    }
    std::vector<double> held;
    for (double v : values)
        if (v >= low && v <= high)
            held.push_back(v);
    return held;
}

} // namespace

// Whatever value a host holds, the text the plug-in gives for it reads back
// into a value with that same text: hosts that store or show the text, and
// users who type what they see, get back what they saw. The hidden format
// marker too: a host may ask for its text.
TEST_F(ClapHostTest, EveryValuesTextReadsBackToTheSameText)
{
    HostedPlugin p(library);
    const auto* params = paramsOf(p);
    for (std::uint32_t i = 0; i < 62; ++i) {
        clap_param_info_t info{};
        ASSERT_TRUE(params->get_info(p.plugin, i, &info));
        int failures = 0;
        for (double plain : valuesAHostCanHold(info)) {
            char text[CLAP_NAME_SIZE] = {};
            ASSERT_TRUE(params->value_to_text(p.plugin, i, plain, text, sizeof text));
            double read = -1.0;
            const bool readBack = params->text_to_value(p.plugin, i, text, &read);
            const std::string again = readBack ? p.text(i, read) : "(not read)";
            if (again != text && failures++ < 3)
                ADD_FAILURE() << "parameter " << i << " at " << std::setprecision(17) << plain << ": \"" << text
                              << "\" reads back as " << read << ", \"" << again << "\"";
        }
        EXPECT_EQ(failures, 0) << "parameter " << i;
    }
}

// The text of a value is the text of what the synth holds once a host sets
// it: a stepped parameter between two steps shows the step it takes.
TEST_F(ClapHostTest, AValuesTextIsTheTextOfWhatTheSynthThenHolds)
{
    HostedPlugin p(library);
    const auto* params = paramsOf(p);
    for (std::uint32_t i = 0; i < 62; ++i) {
        clap_param_info_t info{};
        ASSERT_TRUE(params->get_info(p.plugin, i, &info));
        if (info.flags & CLAP_PARAM_IS_READONLY)
            continue;
        const std::vector<double> values = valuesAHostCanHold(info);
        int failures = 0;
        for (std::size_t v = 0; v < values.size(); v += (info.flags & CLAP_PARAM_IS_STEPPED) ? 1 : 97) {
            EventList events;
            events.parameter(0, i, values[v]);
            p.flush(&events);
            const std::string held = p.text(i, p.value(i));
            if (held != p.text(i, values[v]) && failures++ < 3)
                ADD_FAILURE() << "parameter " << i << " at " << std::setprecision(17) << values[v] << " shows \""
                              << p.text(i, values[v]) << "\", holds \"" << held << "\"";
        }
        EXPECT_EQ(failures, 0) << "parameter " << i;
    }
}

// Edits the host sends while the plug-in is inactive arrive through flush;
// the values read back at once.
TEST_F(ClapHostTest, FlushAppliesTheHostsChangesWithoutProcessing)
{
    HostedPlugin p(library);
    EventList events;
    events.parameter(0, parameters::kVolume, 0.25);
    events.parameter(0, parameters::kOscLfoWaveform, 3.0);
    events.parameter(0, parameters::kOsc2Transpose, 7.0);
    events.parameter(0, 999, 1.0);
    p.flush(&events);
    EXPECT_DOUBLE_EQ(p.value(parameters::kVolume), 0.25);
    EXPECT_EQ(p.value(parameters::kOscLfoWaveform), 3.0);
    EXPECT_EQ(p.value(parameters::kOsc2Transpose), 7.0);
    EXPECT_EQ(p.text(19, 3.0), "Sqr");
    EXPECT_TRUE(p.output.empty()) << "the host's own changes are not echoed back";
}

// The editor is idled from a timer of about 30 Hz that lives as long as the
// editor; none is registered before, when a host may not yet know that the
// plug-in takes timers. A plug-in destroyed with its editor unregisters it too
// (the test host fails the test on a timer left behind).
TEST_F(ClapHostTest, AnIdleTimerOfAboutThirtyHertzLivesAsLongAsTheEditor)
{
#ifdef _WIN32
    const char* api = CLAP_WINDOW_API_WIN32;
#else
    const char* api = CLAP_WINDOW_API_X11;
#endif
    HostedPlugin p(library);
    EXPECT_TRUE(p.timers.empty());
    const auto* gui = p.extension<clap_plugin_gui_t>(CLAP_EXT_GUI);
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(gui->create(p.plugin, api, false));
        ASSERT_EQ(p.timers.size(), 1u);
        EXPECT_GE(p.timers[0].period, 20u);
        EXPECT_LE(p.timers[0].period, 50u);
        gui->destroy(p.plugin);
        EXPECT_TRUE(p.timers.empty());
    }
    ASSERT_TRUE(gui->create(p.plugin, api, false));
}

// A program change by MIDI is carried out on the main thread's idle; the
// host then reads all values again and counts the session as changed. A
// block of no frames carries it too.
TEST_F(ClapHostTest, AProgramChangeAsksTheHostToRescan)
{
    Vst2Reference vst2(claptest::builtLibrary(KESTU_VST2_LIBRARY));
    vst2.dispatch(vst::effSetProgram, 0, 12);
    for (std::uint32_t frames : {256u, 0u}) {
        SCOPED_TRACE(frames);
        HostedPlugin p(library);
        ASSERT_TRUE(p.activate(44100, 256));
        EventList events;
        events.midi(10, 0xC0, 12, 0);
        p.process(frames, &events);
        p.idle();
        p.idle();
        EXPECT_GE(p.rescans, 1);
        EXPECT_GE(p.dirtyMarks, 1);
        EXPECT_DOUBLE_EQ(p.value(parameters::kCutoff), vst2.effect->getParameter(vst2.effect, parameters::kCutoff));
    }
}

TEST_F(ClapHostTest, ProcessWithoutOutputsIsRefusedSafely)
{
    HostedPlugin p(library);
    ASSERT_TRUE(p.activate(44100, 64));
    clap_process_t block{};
    block.frames_count = 64;
    EXPECT_EQ(p.process(block), CLAP_PROCESS_ERROR);
    EXPECT_EQ(p.process(64), CLAP_PROCESS_CONTINUE);
}

namespace {

float loudestOf(const std::vector<float>& samples, std::uint32_t frames)
{
    float loudest = 0.0f;
    for (std::uint32_t i = 0; i < frames; ++i)
        loudest = std::max(loudest, std::fabs(samples[i]));
    return loudest;
}

} // namespace

// However a host ends the held note, it ends: by a note-off in a block of no
// frames, or by a choke of every key (-1).
TEST_F(ClapHostTest, EveryWayAHostEndsANoteEndsIt)
{
    struct Case {
        const char* name;
        std::uint32_t frames; // of the block that ends the note
        void (*end)(EventList&);
        bool ends;
    };
    const Case cases[] = {
        {"nothing", 256, [](EventList&) {}, false},
        {"a note-off in a block of no frames", 0, [](EventList& e) { e.note(CLAP_EVENT_NOTE_OFF, 0, 60, 0.5); }, true},
        {"a MIDI note-off in a block of no frames", 0, [](EventList& e) { e.midi(0, 0x80, 60, 64); }, true},
        {"a choke of every key on one channel", 256,
         [](EventList& e) { e.note(CLAP_EVENT_NOTE_CHOKE, 100, -1, 0.0, 5); }, true},
        {"a choke of every key in a block of no frames", 0,
         [](EventList& e) { e.note(CLAP_EVENT_NOTE_CHOKE, 0, -1, 0.0, -1); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HostedPlugin p(library);
        ASSERT_TRUE(p.activate(48000, 256));
        EventList events;
        events.note(CLAP_EVENT_NOTE_ON, 0, 60, 1.0);
        p.process(256, &events);
        events.clear();
        c.end(events);
        p.process(c.frames, &events);
        // Two seconds: far beyond the release, well within the held note.
        for (int block = 0; block < 375; ++block)
            p.process(256);
        if (c.ends)
            EXPECT_EQ(loudestOf(p.left, 256), 0.0f);
        else
            EXPECT_GT(loudestOf(p.left, 256), 0.01f);
    }
}

// A choke of every key is the synth's all-notes-off at its frame, after the
// events before it there: it sounds as the block cut at that frame, the rest
// starting with that controller.
TEST_F(ClapHostTest, AChokeOfEveryKeyActsAtItsFrame)
{
    struct Case {
        std::uint32_t frame;
        bool noteOnThere; // a note-on before the choke at its frame
    };
    for (const Case c : {Case{100, false}, Case{0, true}}) {
        SCOPED_TRACE(testing::Message() << "at " << c.frame << (c.noteOnThere ? ", after a note-on" : ""));
        HostedPlugin choked(library);
        HostedPlugin cut(library);
        EventList events;
        events.note(CLAP_EVENT_NOTE_ON, 0, 60, 1.0);
        for (HostedPlugin* p : {&choked, &cut}) {
            ASSERT_TRUE(p->activate(48000, 256));
            p->process(256, &events);
        }
        events.clear();
        if (c.noteOnThere)
            events.note(CLAP_EVENT_NOTE_ON, c.frame, 64, 1.0);
        events.note(CLAP_EVENT_NOTE_CHOKE, c.frame, -1, 0.0, -1);
        choked.process(256, &events);

        std::vector<float> expected;
        cut.process(c.frame);
        expected.insert(expected.end(), cut.left.begin(), cut.left.begin() + c.frame);
        events.clear();
        if (c.noteOnThere) {
            events.note(CLAP_EVENT_NOTE_ON, 0, 64, 1.0);
            cut.process(0, &events);
            events.clear();
        }
        events.midi(0, 0xB0, 123, 0);
        cut.process(256 - c.frame, &events);
        expected.insert(expected.end(), cut.left.begin(), cut.left.begin() + (256 - c.frame));
        EXPECT_EQ(std::vector<float>(choked.left.begin(), choked.left.begin() + 256), expected);
        EXPECT_GT(loudestOf(choked.left, 256), 0.01f);
    }
}
