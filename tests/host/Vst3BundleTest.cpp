// Kestu.vst3 through a VST 3 host of our own, side by side with the VST 2.x
// library: what the factory says, what a host sees of buses, parameters and
// programs, and that the same MIDI renders the same samples in both formats.

#include "Vst3TestSupport.h"

#include "programs/ParameterTable.h"
#include "vst3/Utf16Text.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include "support/TempFolder.h"

#include <sys/resource.h>
#endif

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

using vst3test::MidiMessage;
using vst3test::Vst2Reference;

namespace {

constexpr int kSoundParameters = 62;

template <class T>
T* methods(T** object)
{
    return v3_cpp_obj(object);
}

std::string text(const std::int16_t* utf16) { return vst3::fromUtf16(utf16, 128); }

// The library inside the bundle, for this system.
std::string bundleModule()
{
#ifdef _WIN32
    const char* module = sizeof(void*) == 8 ? "/Contents/x86_64-win/Kestu.vst3" : "/Contents/x86-win/Kestu.vst3";
#else
    const char* module = "/Contents/x86_64-linux/Kestu.so";
#endif
    return std::string(KESTU_VST3_BUNDLE) + module;
}

// A few notes over the whole keyboard range, at odd offsets, legato and
// detached, loud and soft.
std::vector<MidiMessage> notes(double rate)
{
    const auto at = [rate](double seconds) { return std::int64_t(std::llround(seconds * rate)) + 3; };
    return {
        {at(0.00), {0x90, 36, 127}}, {at(0.15), {0x90, 60, 40}}, {at(0.30), {0x80, 36, 0}},
        {at(0.32), {0x80, 60, 0}},   {at(0.40), {0x91, 96, 1}},  {at(0.55), {0x90, 96, 0}},
    };
}

std::vector<float> renderVst3(const std::vector<MidiMessage>& midi, double rate, int block, std::int64_t frames)
{
    auto plugin = vst3test::openBundle(rate, block);
    return vst3test::render(*plugin, midi, block, frames);
}

std::vector<float> renderVst2(const std::vector<MidiMessage>& midi, double rate, int block, std::int64_t frames)
{
    Vst2Reference plugin(rate, block);
    return vst3test::render(plugin, midi, block, frames);
}

} // namespace

TEST(Vst3Factory, DescribesOneInstrumentClass)
{
    render::SharedLibrary library;
#ifdef _WIN32
    auto entered = [&] {
        auto* entry = reinterpret_cast<bool (*)()>(library.symbol("InitDll"));
        return entry != nullptr && entry();
    };
    const char* exitName = "ExitDll";
#else
    auto entered = [&] {
        auto* entry = reinterpret_cast<bool (*)(void*)>(library.symbol("ModuleEntry"));
        return entry != nullptr && entry(nullptr);
    };
    const char* exitName = "ModuleExit";
#endif
    ASSERT_TRUE(library.open(bundleModule())) << library.error();
    auto* exit = reinterpret_cast<bool (*)()>(library.symbol(exitName));
    auto* getFactory = reinterpret_cast<vst3::GetFactoryProc>(library.symbol("GetPluginFactory"));
    ASSERT_TRUE(exit != nullptr && getFactory != nullptr);
    ASSERT_TRUE(entered());

    v3_plugin_factory** factory = getFactory();
    ASSERT_NE(factory, nullptr);
    v3_factory_info info{};
    ASSERT_EQ(methods(factory)->get_factory_info(factory, &info), V3_OK);
    EXPECT_STREQ(info.vendor, "Nerovask");
    EXPECT_EQ(methods(factory)->num_classes(factory), 1);

    v3_plugin_factory_3** factory3 = nullptr;
    ASSERT_EQ(v3_cpp_obj_query_interface(factory, v3_plugin_factory_3_iid, &factory3), V3_OK);
    v3_class_info_2 info2{};
    ASSERT_EQ(v3_cpp_obj(reinterpret_cast<v3_plugin_factory_2**>(factory3))->get_class_info_2(factory3, 0, &info2),
              V3_OK);
    EXPECT_STREQ(info2.category, "Audio Module Class");
    EXPECT_STREQ(info2.name, "Kestu");
    EXPECT_STREQ(info2.sub_categories, "Instrument|Synth");
    EXPECT_STREQ(info2.vendor, "Nerovask");
    v3_class_info_3 info3{};
    ASSERT_EQ(v3_cpp_obj(factory3)->get_class_info_utf16(factory3, 0, &info3), V3_OK);
    EXPECT_EQ(vst3::fromUtf16(info3.name, 64), "Kestu");
    EXPECT_EQ(std::memcmp(info3.class_id, info2.class_id, sizeof(v3_tuid)), 0);
    // The class id hosts print as 565354566F6B316B6573747500000000: in COM's
    // byte order on Windows (the first three fields little-endian), in that
    // order elsewhere.
#ifdef _WIN32
    const std::uint8_t classId[16] = {0x56, 0x54, 0x53, 0x56, 0x6B, 0x6F, 0x6B, 0x31,
                                      0x65, 0x73, 0x74, 0x75, 0, 0, 0, 0};
#else
    const std::uint8_t classId[16] = {0x56, 0x53, 0x54, 0x56, 0x6F, 0x6B, 0x31, 0x6B,
                                      0x65, 0x73, 0x74, 0x75, 0, 0, 0, 0};
#endif
    EXPECT_EQ(std::memcmp(info2.class_id, classId, sizeof classId), 0);
    EXPECT_NE(methods(factory)->get_class_info(factory, 1, reinterpret_cast<v3_class_info*>(&info2)), V3_OK);

    // An unknown class makes nothing; the known one makes a component.
    void* object = nullptr;
    const v3_tuid unknown = {1, 2, 3};
    EXPECT_NE(methods(factory)->create_instance(factory, unknown, v3_component_iid, &object), V3_OK);
    EXPECT_EQ(object, nullptr);
    ASSERT_EQ(methods(factory)->create_instance(factory, info2.class_id, v3_component_iid, &object), V3_OK);
    auto** component = static_cast<v3_component**>(object);
    EXPECT_EQ(v3_cpp_obj_unref(component), 0u);
    EXPECT_TRUE(exit());
}

TEST(Vst3Component, IsProcessorAndControllerWithOneStereoOutputAndMidiIn)
{
    auto plugin = vst3test::openBundle();
    v3_component** component = plugin->component();
    v3_audio_processor** processor = plugin->processor();
    ASSERT_NE(plugin->controller(), nullptr);

    EXPECT_EQ(methods(component)->get_bus_count(component, V3_AUDIO, V3_INPUT), 0);
    EXPECT_EQ(methods(component)->get_bus_count(component, V3_AUDIO, V3_OUTPUT), 1);
    EXPECT_EQ(methods(component)->get_bus_count(component, V3_EVENT, V3_INPUT), 1);
    v3_bus_info bus{};
    ASSERT_EQ(methods(component)->get_bus_info(component, V3_AUDIO, V3_OUTPUT, 0, &bus), V3_OK);
    EXPECT_EQ(bus.channel_count, 2);
    EXPECT_NE(methods(component)->get_bus_info(component, V3_AUDIO, V3_OUTPUT, 1, &bus), V3_OK);

    // 64-bit samples and layouts other than stereo are declined.
    EXPECT_EQ(methods(processor)->can_process_sample_size(processor, V3_SAMPLE_32), V3_OK);
    EXPECT_NE(methods(processor)->can_process_sample_size(processor, V3_SAMPLE_64), V3_OK);
    v3_speaker_arrangement mono = V3_SPEAKER_M;
    EXPECT_NE(methods(processor)->set_bus_arrangements(processor, nullptr, 0, &mono, 1), V3_OK);
    v3_process_setup doubles{V3_REALTIME, V3_SAMPLE_64, 512, 44100.0};
    EXPECT_NE(methods(processor)->setup_processing(processor, &doubles), V3_OK);
    // A rate the synth does not take is refused, not played at the wrong pitch.
    v3_process_setup tooSlow{V3_REALTIME, V3_SAMPLE_32, 512, 500.0};
    EXPECT_NE(methods(processor)->setup_processing(processor, &tooSlow), V3_OK);

    // Hosts ask what of their transport the synth reads: none of it.
    v3_process_context_requirements_cpp** requirements = nullptr;
    ASSERT_EQ(v3_cpp_obj_query_interface(processor, v3_process_context_requirements_iid, &requirements), V3_OK);
    ASSERT_NE(requirements, nullptr);
    EXPECT_EQ((*requirements)->req.get_process_context_requirements(requirements), 0u);
    v3_cpp_obj_unref(requirements);
}

TEST(Vst3Parameters, SoundParametersKeepTheirIndicesNamesAndValues)
{
    auto plugin = vst3test::openBundle();
    Vst2Reference reference(44100.0, 512);
    v3_edit_controller** controller = plugin->controller();
    ASSERT_EQ(methods(controller)->get_parameter_count(controller), kSoundParameters + 1 + 16 * 130);

    int automatable = 0;
    for (int i = 0; i < methods(controller)->get_parameter_count(controller); ++i) {
        v3_param_info info{};
        ASSERT_EQ(methods(controller)->get_parameter_info(controller, i, &info), V3_OK);
        if ((info.flags & V3_PARAM_CAN_AUTOMATE) != 0)
            ++automatable;
        if (i >= kSoundParameters)
            continue;
        SCOPED_TRACE(i);
        EXPECT_EQ(info.param_id, v3_param_id(i));
        char name[64] = {};
        reference.dispatch(vst::effGetParamName, i, 0, name);
        if (i == 60) {
            // The program-format marker: nameless in VST 2.x, but VST 3 wants
            // a title; it is CLAP's, and no host may write the marker.
            EXPECT_STREQ(name, "");
            EXPECT_EQ(text(info.title), "Program Format");
            EXPECT_EQ(info.flags, V3_PARAM_READ_ONLY);
        } else {
            EXPECT_EQ(text(info.title), name);
            EXPECT_NE(info.flags & V3_PARAM_CAN_AUTOMATE, 0);
            EXPECT_EQ(info.flags & (V3_PARAM_READ_ONLY | V3_PARAM_IS_HIDDEN), 0);
        }
        EXPECT_FALSE(text(info.title).empty());
        char label[64] = {};
        reference.dispatch(vst::effGetParamLabel, i, 0, label);
        EXPECT_EQ(text(info.units), label);
        // Read right after set-up, every value is the VST 2.x face's.
        const double value = methods(controller)->get_parameter_normalised(controller, info.param_id);
        v3_str_128 shown{};
        ASSERT_EQ(methods(controller)->get_parameter_string_for_value(controller, info.param_id, value, shown), V3_OK);
        char display[64] = {};
        reference.dispatch(vst::effGetParamDisplay, i, 0, display);
        EXPECT_EQ(text(shown), display);
    }
    // Hosts turn automation off beyond 512 automatable parameters.
    EXPECT_LE(automatable, 512);
}

TEST(Vst3Parameters, StepCountsAndMenuValues)
{
    auto plugin = vst3test::openBundle();
    v3_edit_controller** controller = plugin->controller();
    struct Case {
        int index;
        int steps;
        double normalized;
        const char* shown;
    };
    // Menus spread their entries over 0..1; switches have one step,
    // semitone fields 48.
    const Case cases[] = {
        {parameters::kOsc1Waveform, 1, 1.0, "Pulse"}, {parameters::kDcfType, 1, 1.0, "HP"}, {parameters::kOscLfoWaveform, 4, 0.75, "Sqr"}, {parameters::kVelocityCurve, 2, 0.5, ""},
        {parameters::kOsc1On, 1, 0.0, "Off"},   {parameters::kOsc1Transpose, 48, 1.0, "24"}, {parameters::kOsc1Transpose, 48, 0.0, "-24"}, {parameters::kCutoff, 0, 0.5, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        v3_param_info info{};
        ASSERT_EQ(methods(controller)->get_parameter_info(controller, c.index, &info), V3_OK);
        EXPECT_EQ(info.step_count, c.steps);
        if (c.shown[0] != '\0') {
            v3_str_128 shown{};
            methods(controller)->get_parameter_string_for_value(controller, info.param_id, c.normalized, shown);
            EXPECT_EQ(text(shown), c.shown);
        }
    }
}

TEST(Vst3Parameters, MidiStandInsAreHiddenReadOnlyAndNotAutomatable)
{
    auto plugin = vst3test::openBundle();
    v3_edit_controller** controller = plugin->controller();
    auto** mapping = static_cast<v3_midi_mapping**>(nullptr);
    ASSERT_EQ(v3_cpp_obj_query_interface(controller, v3_midi_mapping_iid, &mapping), V3_OK);

    std::vector<v3_param_id> seen;
    for (std::int16_t channel = 0; channel < 16; ++channel) {
        for (std::int16_t cc : {std::int16_t(0), std::int16_t(1), std::int16_t(74), std::int16_t(123),
                                vst3::kAfterTouch, vst3::kPitchBend}) {
            v3_param_id id = 0;
            ASSERT_EQ(methods(mapping)->get_midi_controller_assignment(mapping, 0, channel, cc, &id), V3_OK);
            EXPECT_GE(id, v3_param_id(kSoundParameters)) << "a stand-in must not be a sound parameter";
            for (v3_param_id other : seen)
                ASSERT_NE(id, other);
            seen.push_back(id);
        }
    }
    v3_param_id id = 0;
    EXPECT_NE(methods(mapping)->get_midi_controller_assignment(mapping, 1, 0, 1, &id), V3_OK);
    EXPECT_NE(methods(mapping)->get_midi_controller_assignment(mapping, 0, 16, 1, &id), V3_OK);
    EXPECT_NE(methods(mapping)->get_midi_controller_assignment(mapping, 0, 0, 130, &id), V3_OK);

    for (int i = kSoundParameters + 1; i < methods(controller)->get_parameter_count(controller); ++i) {
        v3_param_info info{};
        ASSERT_EQ(methods(controller)->get_parameter_info(controller, i, &info), V3_OK);
        EXPECT_EQ(text(info.title).rfind("MIDI CC ", 0), 0u) << text(info.title);
        // Hidden parameters are read-only in VST 3: only the MIDI mapping sends them.
        EXPECT_EQ(info.flags, V3_PARAM_IS_HIDDEN | V3_PARAM_READ_ONLY);
    }
    v3_cpp_obj_unref(mapping);
}

// Controllers, pitch bend, pressure, other channels, a program change and
// All Notes Off, as a host hands them over: notes as events, the rest
// through the MIDI mapping.
TEST(Vst3Render, BitIdenticalToVst2ForControllersAndProgramChanges)
{
    std::vector<MidiMessage> midi = {{5, {0x90, 45, 100}}, {9, {0xB0, 7, 90}}};
    for (int i = 0; i <= 127; i += 9)
        midi.push_back({200 + i * 90, {0xB0, 1, std::uint8_t(i)}});
    for (int i = 0; i < 16; ++i)
        midi.push_back({14000 + i * 700, {0xE3, std::uint8_t(i * 7), std::uint8_t(64 + i * 3)}});
    midi.push_back({26000, {0xD0, 100, 0}});
    midi.push_back({27000, {0xC0, 12, 0}});
    midi.push_back({27500, {0x95, 57, 127}});
    midi.push_back({40000, {0xB0, 123, 0}});
    midi.push_back({41000, {0x90, 64, 64}});
    midi.push_back({52000, {0x80, 64, 64}});
    for (int block : {64, 333}) {
        SCOPED_TRACE(block);
        const std::vector<float> vst3 = renderVst3(midi, 44100.0, block, 60000);
        const std::vector<float> vst2 = renderVst2(midi, 44100.0, block, 60000);
        ASSERT_GT(vst3test::peak(vst3), 0.01);
        const vst3test::Difference d = vst3test::compare(vst3, vst2);
        EXPECT_EQ(d.samples, 0u) << "of " << vst3.size() << " samples; largest difference " << d.largest;
    }
}

// A program change fades the sounding note and starts a note struck during
// the fade again once it is over; all notes off (or all sound off) during
// the fade must end that note too, wherever in the fade's blocks it comes.
// In both formats, sample for sample; nothing sounds two seconds later.
TEST(Vst3Render, AllNotesOffDuringAProgramFadeEndsTheNoteStruckInIt)
{
    struct Case {
        int block;
        std::uint8_t controller;
        std::int64_t struck;   // the note during the fade, after the change at 5120
        std::int64_t allOff;
    };
    // The fade lasts 4 ms (176 samples at 44.1 kHz).
    const Case cases[] = {
        {512, 123, 5140, 5200}, // in the block of the change
        {512, 120, 5140, 5200},
        {64, 123, 5140, 5250},  // in the next block
        {37, 123, 5121, 5290},  // in the block where the fade ends, after its end
        {37, 123, 5121, 5258},  // in the block where the fade ends, before its end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.block) + " " + std::to_string(c.struck) + " " + std::to_string(c.allOff));
        const std::vector<MidiMessage> midi = {{10, {0x90, 60, 100}},
                                               {5120, {0xC0, 5, 0}},
                                               {c.struck, {0x90, 64, 100}},
                                               {c.allOff, {0xB0, c.controller, 0}}};
        const std::int64_t frames = 2 * 44100;
        const std::vector<float> vst3 = renderVst3(midi, 44100.0, c.block, frames);
        const std::vector<float> vst2 = renderVst2(midi, 44100.0, c.block, frames);
        const vst3test::Difference d = vst3test::compare(vst3, vst2);
        EXPECT_EQ(d.samples, 0u) << "largest difference " << d.largest;
        // Both channels follow one another; the last quarter second of each.
        for (std::int64_t channel = 0; channel < 2; ++channel) {
            const auto end = vst3.begin() + (channel + 1) * frames;
            EXPECT_EQ(vst3test::peak(std::vector<float>(end - 11025, end)), 0.0) << "channel " << channel;
        }
    }
}

// A change at offset 100 of a block sounds from sample 100: as a VST 2.x
// host that cuts its block there and sets the parameter in between.
TEST(Vst3Render, ParameterChangesApplyAtTheirOffsets)
{
    constexpr int block = 256;
    constexpr int changeBlock = 4;
    constexpr int offset = 100;
    struct Case {
        int index;
        double vst3Value;
        float vst2Value;
    };
    const Case cases[] = {{parameters::kCutoff, 0.9, 0.9f}, {parameters::kVolume, 0.2, 0.2f}, {parameters::kDcfType, 1.0, 0.01f}};
    const std::vector<MidiMessage> midi = {{17, {0x90, 52, 110}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        auto plugin = vst3test::openBundle(44100.0, block);
        std::vector<float> vst3 = vst3test::render(*plugin, midi, block, 10 * block, [&](std::int64_t start) {
            if (start == changeBlock * block)
                plugin->queueChange(v3_param_id(c.index), offset, c.vst3Value);
        });

        // The reference: the same blocks, the fifth one cut at the offset.
        Vst2Reference reference(44100.0, block);
        std::vector<float> left, right;
        render::VstEventList events(4);
        reference.start();
        for (int b = 0; b < 10; ++b) {
            events.clear();
            if (b == 0)
                events.add(17, midi[0].bytes, 3);
            reference.processEvents(events.list());
            const auto keep = [&](int n) {
                left.insert(left.end(), reference.output(0), reference.output(0) + n);
                right.insert(right.end(), reference.output(1), reference.output(1) + n);
            };
            if (b == changeBlock) {
                reference.process(offset);
                keep(offset);
                reference.setParameter(c.index, c.vst2Value);
                events.clear();
                reference.processEvents(events.list());
                reference.process(block - offset);
                keep(block - offset);
            } else {
                reference.process(block);
                keep(block);
            }
        }
        left.insert(left.end(), right.begin(), right.end());
        const vst3test::Difference d = vst3test::compare(vst3, left);
        EXPECT_EQ(d.samples, 0u) << "largest difference " << d.largest;
        // And it changed something, nothing before that sample and soon after it.
        const std::vector<float> unchanged = renderVst3(midi, 44100.0, block, 10 * block);
        std::size_t first = 0;
        while (first < vst3.size() && vst3[first] == unchanged[first])
            ++first;
        EXPECT_GE(first, std::size_t(changeBlock * block + offset));
        EXPECT_LT(first, std::size_t(changeBlock * block + offset + block));
    }
}

TEST(Vst3Programs, SixtyFourProgramsInTheRootUnitsList)
{
    auto plugin = vst3test::openBundle();
    Vst2Reference reference(44100.0, 512);
    v3_unit_information** units = nullptr;
    ASSERT_EQ(v3_cpp_obj_query_interface(plugin->controller(), v3_unit_information_iid, &units), V3_OK);
    ASSERT_EQ(methods(units)->get_unit_count(units), 1);
    v3_unit_info unit{};
    ASSERT_EQ(methods(units)->get_unit_info(units, 0, &unit), V3_OK);
    EXPECT_EQ(unit.id, vst3::kRootUnitId);
    ASSERT_EQ(methods(units)->get_program_list_count(units), 1);
    v3_program_list_info list{};
    ASSERT_EQ(methods(units)->get_program_list_info(units, 0, &list), V3_OK);
    EXPECT_EQ(list.id, unit.program_list_id);
    EXPECT_EQ(list.programCount, 64);
    for (int p = 0; p < 64; ++p) {
        v3_str_128 name{};
        ASSERT_EQ(methods(units)->get_program_name(units, list.id, p, name), V3_OK);
        EXPECT_EQ(text(name), reference.programName(p));
    }
    v3_str_128 name{};
    EXPECT_NE(methods(units)->get_program_name(units, list.id, 64, name), V3_OK);
    v3_cpp_obj_unref(units);

    // The program parameter lists the same names.
    v3_param_id programId = 0;
    ASSERT_TRUE(plugin->programParameter(programId));
    v3_param_info info{};
    methods(plugin->controller())->get_parameter_info(plugin->controller(), kSoundParameters, &info);
    EXPECT_EQ(info.param_id, programId);
    EXPECT_EQ(info.step_count, 63);
    EXPECT_NE(info.flags & V3_PARAM_IS_LIST, 0);
}

// A program change within a block switches the sound and tells the host
// every new value through the block's output changes.
TEST(Vst3Programs, ProgramChangeInABlockReachesSynthAndHost)
{
    auto plugin = vst3test::openBundle(44100.0, 256);
    Vst2Reference reference(44100.0, 256);
    reference.setProgram(9);
    v3_param_id programId = 0;
    ASSERT_TRUE(plugin->programParameter(programId));
    v3_edit_controller** controller = plugin->controller();

    plugin->start();
    plugin->queueChange(programId, 40, 9.0 / 63.0);
    plugin->process(256);
    EXPECT_DOUBLE_EQ(methods(controller)->get_parameter_normalised(controller, programId), 9.0 / 63.0);
    bool programReported = false;
    int valuesReported = 0;
    for (std::size_t q = 0; q < plugin->outputChanges().size(); ++q) {
        render::HostValueQueue& queue = plugin->outputChanges().at(q);
        if (queue.id() == programId)
            programReported = queue.points().back().value == 9.0 / 63.0;
        else if (queue.id() < v3_param_id(kSoundParameters))
            ++valuesReported;
    }
    EXPECT_TRUE(programReported);
    EXPECT_EQ(valuesReported, kSoundParameters);
    for (int i = 0; i < kSoundParameters; ++i) {
        v3_str_128 shown{};
        const double value = methods(controller)->get_parameter_normalised(controller, v3_param_id(i));
        methods(controller)->get_parameter_string_for_value(controller, v3_param_id(i), value, shown);
        char display[64] = {};
        reference.dispatch(vst::effGetParamDisplay, i, 0, display);
        EXPECT_EQ(text(shown), display) << i;
    }
    plugin->stop();
}

// The state is the VST 2.x chunk: saved and loaded into a fresh instance, it
// gives the same sound; a broken one is refused and changes nothing.
TEST(Vst3State, RoundTripRendersTheSameAndBrokenStatesAreRefused)
{
    const std::vector<MidiMessage> midi = notes(44100.0);
    auto original = vst3test::openBundle(44100.0, 512);
    original->setProgram(21);
    original->setParameter(parameters::kCutoff, 0.35f);
    original->setParameter(parameters::kOsc1Pulsewidth, 0.8f);
    original->start();
    original->process(512); // the changes arrive with a block
    original->stop();
    std::vector<std::uint8_t> state;
    ASSERT_TRUE(original->saveState(state));
    ASSERT_FALSE(state.empty());
    const std::vector<float> expected = vst3test::render(*original, midi, 512, 30000);

    auto restored = vst3test::openBundle(44100.0, 512);
    ASSERT_TRUE(restored->loadState(state));
    std::vector<std::uint8_t> again;
    ASSERT_TRUE(restored->saveState(again));
    EXPECT_EQ(again, state);
    const vst3test::Difference d = vst3test::compare(vst3test::render(*restored, midi, 512, 30000), expected);
    EXPECT_EQ(d.samples, 0u) << "largest difference " << d.largest;

    std::vector<std::uint8_t> truncated(state.begin(), state.begin() + long(state.size() / 2));
    std::vector<std::uint8_t> garbage(state.size(), 0x5A);
    std::vector<std::uint8_t> flipped = state;
    flipped[4] ^= 0xFF;
    for (const std::vector<std::uint8_t>* broken : {&truncated, &garbage, &flipped}) {
        auto fresh = vst3test::openBundle(44100.0, 512);
        std::vector<std::uint8_t> before;
        ASSERT_TRUE(fresh->saveState(before));
        EXPECT_FALSE(fresh->loadState(*broken));
        std::vector<std::uint8_t> after;
        ASSERT_TRUE(fresh->saveState(after));
        EXPECT_EQ(after, before);
    }
    auto fresh = vst3test::openBundle(44100.0, 512);
    EXPECT_FALSE(fresh->loadState({}));
}

// Every sound parameter's text reads back as a value that shows the same
// text, over its whole range; texts that are no display are refused.
TEST(Vst3Parameters, EveryTextReadsBackToItsValue)
{
    auto plugin = vst3test::openBundle();
    v3_edit_controller** controller = plugin->controller();
    int checked = 0;
    for (int i = 0; i < kSoundParameters; ++i) {
        v3_param_info info{};
        methods(controller)->get_parameter_info(controller, i, &info);
        const int steps = info.step_count > 0 ? info.step_count : 40;
        for (int k = 0; k <= steps; ++k) {
            const double value = double(k) / steps;
            v3_str_128 shown{};
            ASSERT_EQ(methods(controller)->get_parameter_string_for_value(controller, info.param_id, value, shown), V3_OK);
            if (shown[0] == 0)
                continue; // no display for this parameter
            double back = -1.0;
            ASSERT_EQ(methods(controller)->get_parameter_value_for_string(controller, info.param_id, shown, &back), V3_OK)
                << i << ": " << text(shown);
            v3_str_128 again{};
            methods(controller)->get_parameter_string_for_value(controller, info.param_id, back, again);
            EXPECT_EQ(text(again), text(shown)) << i;
            ++checked;
        }
    }
    EXPECT_GT(checked, 1000);
    std::int16_t nonsense[128] = {};
    vst3::toUtf16("loud", nonsense, 128);
    double untouched = 0.25;
    EXPECT_NE(methods(controller)->get_parameter_value_for_string(controller, 30, nonsense, &untouched), V3_OK);
    EXPECT_EQ(untouched, 0.25);
    // Program names read back as their programs.
    v3_param_id programId = 0;
    ASSERT_TRUE(plugin->programParameter(programId));
    v3_str_128 name{};
    methods(controller)->get_parameter_string_for_value(controller, programId, 17.0 / 63.0, name);
    double program = 0.0;
    ASSERT_EQ(methods(controller)->get_parameter_value_for_string(controller, programId, name, &program), V3_OK);
    EXPECT_DOUBLE_EQ(program, 17.0 / 63.0);
}

// A controller learned in the editor (here through the same commands, in a
// VST 2.x instance, whose map every instance shares through the settings)
// moves its parameter in VST 3 too: the same samples as in VST 2.x, and the
// host hears of each new value through the block's output changes.
TEST(Vst3Midi, LearnedControllerMovesItsParameterAndTellsTheHost)
{
#ifndef _WIN32
    // The binding travels from one library to the other through the user's
    // stored map: a folder of this test's own, so tests running beside it
    // cannot save another map in between. (The Windows suite runs one test
    // at a time, on the registry.)
    testsupport::TempFolder settings;
    const char* previous = std::getenv("XDG_CONFIG_HOME");
    struct Restore {
        std::string value;
        ~Restore() { setenv("XDG_CONFIG_HOME", value.c_str(), 1); }
    } restoreAtEnd{previous != nullptr ? previous : ""};
    setenv("XDG_CONFIG_HOME", settings.path().c_str(), 1);
#endif

    constexpr int cutoff = 30;
    const std::uint8_t learnCc = 74;
    {
        Vst2Reference learner(44100.0, 256);
        learner.setParameter(parameters::kMidiLearnMode, 0.25f); // learning on
        learner.setParameter(parameters::kMidiLearnSelect, float(cutoff));
        render::VstEventList events(2);
        const std::uint8_t cc[3] = {0xB0, learnCc, 10};
        events.add(0, cc, 3);
        learner.start();
        learner.processEvents(events.list());
        learner.process(256);
        learner.stop();
        learner.setParameter(parameters::kMidiLearnMode, 0.0f); // learning off; the map is saved on close
    }

    std::vector<MidiMessage> midi = {{3, {0x90, 48, 100}}};
    for (int i = 0; i < 12; ++i)
        midi.push_back({300 + i * 256, {0xB0, learnCc, std::uint8_t(i * 10)}});
    std::vector<float> vst3;
    double lastReported = -1.0;
    {
        auto plugin = vst3test::openBundle(44100.0, 256);
        vst3 = vst3test::render(*plugin, midi, 256, 4096, [&](std::int64_t) {
            for (std::size_t q = 0; q < plugin->outputChanges().size(); ++q)
                if (plugin->outputChanges().at(q).id() == v3_param_id(cutoff))
                    lastReported = plugin->outputChanges().at(q).points().back().value;
        });
        EXPECT_DOUBLE_EQ(lastReported, methods(plugin->controller())->get_parameter_normalised(plugin->controller(), cutoff));
    }
    EXPECT_GE(lastReported, 0.0) << "no output change for the learned parameter";
    {
        Vst2Reference reference(44100.0, 256);
        const std::vector<float> vst2 = vst3test::render(reference, midi, 256, 4096);
        const vst3test::Difference d = vst3test::compare(vst3, vst2);
        EXPECT_EQ(d.samples, 0u) << "largest difference " << d.largest;
        reference.setParameter(parameters::kMidiLearnMode, 1.0f); // forget every binding again
    }
}

// What a careless host may hand over: offsets outside the block, keys and
// values out of range or no numbers at all, other buses, unknown ids and
// event types, a flush without buffers. Nothing breaks, the sound stays
// finite, every value a host reads back is in range.
TEST(Vst3Robustness, HostileBlocksAreSurvived)
{
    constexpr int block = 256;
    auto plugin = vst3test::openBundle(44100.0, block);
    v3_edit_controller** controller = plugin->controller();
    v3_audio_processor** processor = plugin->processor();
    const double nan = std::nan("");
    plugin->start();

    struct Note {
        std::int32_t offset;
        std::int16_t pitch;
        float velocity;
        std::int32_t bus;
        std::uint16_t type;
    };
    const Note notes[] = {
        {-50, 60, 0.8f, 0, V3_EVENT_NOTE_ON},       {1000000, 62, 0.8f, 0, V3_EVENT_NOTE_ON},
        {10, 200, 0.8f, 0, V3_EVENT_NOTE_ON},       {11, -3, 0.8f, 0, V3_EVENT_NOTE_OFF},
        {12, 64, 5.0f, 0, V3_EVENT_NOTE_ON},        {13, 65, float(nan), 0, V3_EVENT_NOTE_ON},
        {14, 67, 0.5f, 3, V3_EVENT_NOTE_ON},        {15, 69, 0.5f, 0, 99},
    };
    for (const Note& n : notes) {
        v3_event e{};
        e.bus_index = n.bus;
        e.sample_offset = n.offset;
        e.type = n.type;
        e.note_on.pitch = n.pitch;
        e.note_on.velocity = n.velocity;
        plugin->queueEvent(e);
    }
    v3_param_id modWheel = 0;
    v3_midi_mapping** mapping = nullptr;
    ASSERT_EQ(v3_cpp_obj_query_interface(controller, v3_midi_mapping_iid, &mapping), V3_OK);
    methods(mapping)->get_midi_controller_assignment(mapping, 0, 0, 1, &modWheel);
    v3_cpp_obj_unref(mapping);
    plugin->queueChange(12345, 3, 0.5);
    plugin->queueChange(parameters::kCutoff, -7, nan);
    plugin->queueChange(parameters::kResonance, 9999, 7.0);
    plugin->queueChange(parameters::kOsc1Waveform, 20, -1.0);
    plugin->queueChange(modWheel, 30, nan);
    v3_param_id programId = 0;
    ASSERT_TRUE(plugin->programParameter(programId));
    plugin->queueChange(programId, 40, 9.0);
    for (int b = 0; b < 20; ++b) {
        plugin->process(block);
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < block; ++i)
                ASSERT_TRUE(std::isfinite(plugin->output(channel)[i])) << "block " << b;
    }
    for (v3_param_id id : {v3_param_id(parameters::kOsc1Waveform), v3_param_id(parameters::kCutoff), v3_param_id(parameters::kResonance), modWheel, programId}) {
        const double value = methods(controller)->get_parameter_normalised(controller, id);
        EXPECT_TRUE(value >= 0.0 && value <= 1.0) << id << ": " << value;
    }

    // A flush: no frames, no buffers, a change that still arrives.
    render::HostParameterChanges changes;
    changes.queueFor(30).add(0, 0.75);
    v3_process_data flush{};
    flush.symbolic_sample_size = V3_SAMPLE_32;
    flush.input_params = changes.asInterface();
    EXPECT_EQ(methods(processor)->process(processor, &flush), V3_OK);
    EXPECT_FLOAT_EQ(float(methods(controller)->get_parameter_normalised(controller, 30)), 0.75f);
    // Frames but no buffers to put them in, more than the set-up allows.
    v3_process_data noBuffers{};
    noBuffers.symbolic_sample_size = V3_SAMPLE_32;
    noBuffers.nframes = 100000;
    EXPECT_NE(methods(processor)->process(processor, &noBuffers), V3_OK);
    EXPECT_NE(methods(processor)->process(processor, nullptr), V3_OK);
    plugin->stop();
}

namespace {

// A host object that counts the references the plug-in holds to it: a
// component handler, which serves as the host's context too (the component
// only keeps that one).
class CountedHostObject {
public:
    CountedHostObject() : face_{&vtable, this} {}
    v3_component_handler** handler() { return reinterpret_cast<v3_component_handler**>(&face_); }
    v3_funknown** unknown() { return reinterpret_cast<v3_funknown**>(&face_); }
    int held = 0;

private:
    struct Vtable {
        v3_funknown unknown;
        v3_component_handler handler;
    };
    static CountedHostObject& of(void* self) { return vst3::ComFace<Vtable, CountedHostObject>::of(self); }
    static v3_result V3_API query(void*, const v3_tuid, void** object)
    {
        *object = nullptr;
        return V3_NO_INTERFACE;
    }
    static std::uint32_t V3_API ref(void* self) { return std::uint32_t(++of(self).held); }
    static std::uint32_t V3_API unref(void* self) { return std::uint32_t(--of(self).held); }
    static v3_result V3_API edit(void*, v3_param_id) { return V3_OK; }
    static v3_result V3_API perform(void*, v3_param_id, double) { return V3_OK; }
    static v3_result V3_API restart(void*, std::int32_t) { return V3_OK; }
    static constexpr Vtable vtable{{query, ref, unref}, {edit, perform, edit, restart}};

    vst3::ComFace<Vtable, CountedHostObject> face_;
};

// A block's parameter changes and events as a careless host may hand them
// over: lists that claim `queues`, `points` and `events` entries and hold
// one each (a change of parameter 30 to 0.9, a note at the first sample).
// Counts every entry the plug-in asks for.
class OverstatedBlock {
public:
    static constexpr v3_param_id kParameter = parameters::kCutoff;
    static constexpr double kValue = 0.9;

    OverstatedBlock(std::int32_t queues, std::int32_t points, std::uint32_t events)
        : queues_(queues), points_(points), events_(events), changesFace_{&changesVtable, this},
          queueFace_{&queueVtable, this}, eventsFace_{&eventsVtable, this}
    {
    }
    v3_param_changes** changes() { return reinterpret_cast<v3_param_changes**>(&changesFace_); }
    v3_event_list** events() { return reinterpret_cast<v3_event_list**>(&eventsFace_); }
    long asked = 0;

private:
    template <class Vtable>
    static OverstatedBlock& of(void* self)
    {
        return vst3::ComFace<Vtable, OverstatedBlock>::of(self);
    }
    static v3_result V3_API query(void*, const v3_tuid, void** object)
    {
        *object = nullptr;
        return V3_NO_INTERFACE;
    }
    static std::uint32_t V3_API noRef(void*) { return 1; }

    using Changes = v3_param_changes_cpp;
    static std::int32_t V3_API queueCount(void* self) { return of<Changes>(self).queues_; }
    static v3_param_value_queue** V3_API queue(void* self, std::int32_t index)
    {
        OverstatedBlock& b = of<Changes>(self);
        ++b.asked;
        return index == 0 ? reinterpret_cast<v3_param_value_queue**>(&b.queueFace_) : nullptr;
    }
    static v3_param_value_queue** V3_API addQueue(void*, v3_param_id*, std::int32_t*) { return nullptr; }

    using Queue = v3_param_value_queue_cpp;
    static v3_param_id V3_API queueId(void*) { return kParameter; }
    static std::int32_t V3_API pointCount(void* self) { return of<Queue>(self).points_; }
    static v3_result V3_API point(void* self, std::int32_t index, std::int32_t* offset, double* value)
    {
        ++of<Queue>(self).asked;
        if (index != 0)
            return V3_INVALID_ARG;
        *offset = 0;
        *value = kValue;
        return V3_OK;
    }
    static v3_result V3_API addPoint(void*, std::int32_t, double, std::int32_t*) { return V3_FALSE; }

    using Events = v3_event_list_cpp;
    static std::uint32_t V3_API eventCount(void* self) { return of<Events>(self).events_; }
    static v3_result V3_API event(void* self, std::int32_t index, v3_event* e)
    {
        ++of<Events>(self).asked;
        if (index != 0)
            return V3_INVALID_ARG;
        *e = {};
        e->type = V3_EVENT_NOTE_ON;
        e->note_on.pitch = 60;
        e->note_on.velocity = 1.0f;
        return V3_OK;
    }
    static v3_result V3_API addEvent(void*, v3_event*) { return V3_FALSE; }

    static constexpr Changes changesVtable{{query, noRef, noRef}, {queueCount, queue, addQueue}};
    static constexpr Queue queueVtable{{query, noRef, noRef}, {queueId, pointCount, point, addPoint}};
    static constexpr Events eventsVtable{{query, noRef, noRef}, {eventCount, event, addEvent}};

    std::int32_t queues_;
    std::int32_t points_;
    std::uint32_t events_;
    vst3::ComFace<Changes, OverstatedBlock> changesFace_;
    vst3::ComFace<Queue, OverstatedBlock> queueFace_;
    vst3::ComFace<Events, OverstatedBlock> eventsFace_;
};

} // namespace

// A null interface id names no interface; the last release lets go of the
// host's objects, whether the host terminated as often as it initialised
// (once through each face, say) or not at all, and with the processor still
// active.
TEST(Vst3Lifetime, NullIdsFindNothingAndTheLastReleaseLetsGoOfTheHost)
{
    render::SharedLibrary library;
    ASSERT_TRUE(library.open(bundleModule())) << library.error();
    auto* getFactory = reinterpret_cast<vst3::GetFactoryProc>(library.symbol("GetPluginFactory"));
    ASSERT_NE(getFactory, nullptr);
    v3_plugin_factory** factory = getFactory();
    v3_class_info info{};
    ASSERT_EQ(methods(factory)->get_class_info(factory, 0, &info), V3_OK);
    void* object = &info;
    EXPECT_EQ(methods(factory)->create_instance(factory, info.class_id, nullptr, &object), V3_NO_INTERFACE);
    EXPECT_EQ(object, nullptr);
    auto** found = reinterpret_cast<v3_funknown**>(factory);
    EXPECT_EQ(v3_cpp_obj_query_interface(factory, nullptr, &found), V3_NO_INTERFACE);
    EXPECT_EQ(found, nullptr);

    for (int initializations : {0, 1, 2}) {
        SCOPED_TRACE(std::to_string(initializations) + " initialisations, no terminate");
        CountedHostObject context;
        CountedHostObject handler;
        ASSERT_EQ(methods(factory)->create_instance(factory, info.class_id, v3_component_iid, &object), V3_OK);
        auto** component = static_cast<v3_component**>(object);
        found = reinterpret_cast<v3_funknown**>(component);
        EXPECT_EQ(v3_cpp_obj_query_interface(component, nullptr, &found), V3_NO_INTERFACE);
        EXPECT_EQ(found, nullptr);
        for (int i = 0; i < initializations; ++i)
            v3_cpp_obj_initialize(component, context.unknown());
        v3_edit_controller** controller = nullptr;
        ASSERT_EQ(v3_cpp_obj_query_interface(component, v3_edit_controller_iid, &controller), V3_OK);
        methods(controller)->set_component_handler(controller, handler.handler());
        methods(component)->set_active(component, 1);
        v3_cpp_obj_unref(controller);
        EXPECT_EQ(v3_cpp_obj_unref(component), 0u);
        EXPECT_EQ(context.held, 0);
        EXPECT_EQ(handler.held, 0);
    }
}

// Counts far beyond what the lists hold end at the first entry the host
// cannot give, rather than being asked after one by one on the audio
// thread; what the host did give still arrives.
TEST(Vst3Robustness, OverstatedCountsEndAtTheFirstMissingEntry)
{
    struct Case {
        const char* what;
        std::int32_t queues;
        std::int32_t points;
        std::uint32_t events;
    };
    const Case cases[] = {
        {"queues", INT_MAX, 1, 1},
        {"points", 1, INT_MAX, 1},
        {"events", 1, 1, INT_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto plugin = vst3test::openBundle(44100.0, 256);
        v3_audio_processor** processor = plugin->processor();
        v3_edit_controller** controller = plugin->controller();
        OverstatedBlock block(c.queues, c.points, c.events);
        std::vector<float> left(256), right(256);
        float* channels[2] = {left.data(), right.data()};
        v3_audio_bus_buffers bus{};
        bus.num_channels = 2;
        bus.channel_buffers_32 = channels;
        v3_process_data data{};
        data.symbolic_sample_size = V3_SAMPLE_32;
        data.nframes = 256;
        data.num_output_buses = 1;
        data.outputs = &bus;
        data.input_params = block.changes();
        data.input_events = block.events();
        plugin->start();
        EXPECT_EQ(methods(processor)->process(processor, &data), V3_OK);
        // One entry of each list that is there, one more that is not.
        EXPECT_LE(block.asked, 6);
        EXPECT_FLOAT_EQ(float(methods(controller)->get_parameter_normalised(controller, OverstatedBlock::kParameter)),
                        float(OverstatedBlock::kValue));
        EXPECT_GT(vst3test::peak(left), 0.0) << "the note did not sound";
        plugin->stop();
    }
}

// A host may announce any longest block: nothing the adapter keeps grows
// with it, and blocks with and without the host's buffers still play.
TEST(Vst3Robustness, AHugeLongestBlockTakesNoMemory)
{
    auto plugin = vst3test::openBundle(44100.0, 256);
    v3_audio_processor** processor = plugin->processor();
    constexpr std::int32_t longest = 1 << 26;
#ifndef _WIN32
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
#endif
    v3_process_setup setup{V3_REALTIME, V3_SAMPLE_32, longest, 44100.0};
    ASSERT_EQ(methods(processor)->setup_processing(processor, &setup), V3_OK);
#ifndef _WIN32
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    // In kilobytes; a block's worth of two channels would be 512 MB.
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 64 * 1024);
#endif
    plugin->start();
    plugin->process(256);
    v3_process_data flush{};
    flush.symbolic_sample_size = V3_SAMPLE_32;
    flush.nframes = 100000;
    EXPECT_EQ(methods(processor)->process(processor, &flush), V3_OK);
    flush.nframes = longest + 1;
    EXPECT_NE(methods(processor)->process(processor, &flush), V3_OK);
    plugin->stop();
}

// Typed and plain values far outside a parameter's range are held to it:
// a number beyond what a long or an int holds is the end of the range, not
// the other end.
TEST(Vst3Parameters, ValuesFarOutsideTheRangeAreHeldToIt)
{
    auto plugin = vst3test::openBundle();
    v3_edit_controller** controller = plugin->controller();
    v3_midi_mapping** mapping = nullptr;
    ASSERT_EQ(v3_cpp_obj_query_interface(controller, v3_midi_mapping_iid, &mapping), V3_OK);
    v3_param_id bend = 0;
    v3_param_id modWheel = 0;
    methods(mapping)->get_midi_controller_assignment(mapping, 0, 0, vst3::kPitchBend, &bend);
    methods(mapping)->get_midi_controller_assignment(mapping, 0, 0, 1, &modWheel);
    v3_cpp_obj_unref(mapping);

    struct Typed {
        v3_param_id id;
        const char* text;
        double normalized;
    };
    const Typed typed[] = {
        {bend, "99999999999999999999", 1.0},     {bend, "-99999999999999999999", 0.0},
        {bend, "0", 8192.0 / 16383.0},           {modWheel, "99999999999999999999", 1.0},
        {modWheel, "-99999999999999999999", 0.0},
    };
    for (const Typed& t : typed) {
        SCOPED_TRACE(std::to_string(t.id) + " \"" + t.text + "\"");
        std::int16_t text[128] = {};
        vst3::toUtf16(t.text, text, 128);
        double normalized = -1.0;
        ASSERT_EQ(methods(controller)->get_parameter_value_for_string(controller, t.id, text, &normalized), V3_OK);
        EXPECT_DOUBLE_EQ(normalized, t.normalized);
    }

    v3_param_id programId = 0;
    ASSERT_TRUE(plugin->programParameter(programId));
    const double plains[][2] = {{std::nan(""), 0.0}, {1e20, 1.0}, {-1e20, 0.0}, {9.0, 9.0 / 63.0}, {63.7, 1.0}};
    for (const auto& [plain, normalized] : plains) {
        SCOPED_TRACE(plain);
        EXPECT_DOUBLE_EQ(methods(controller)->plain_parameter_to_normalised(controller, programId, plain), normalized);
    }
}
