// What every face must do alike, checked once over all four: each loaded as
// a host loads it (kestu-render's own hosts), against the format-neutral
// synth rendered in this process. Format-specific behaviour has its own
// tests beside each face's.

#include "PluginHost.h"
#include "core/EventList.h"
#include "core/Synth.h"
#include "programs/ParameterTable.h"
#include "vst2/Vst2Abi.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cctype>
#include <cstddef>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

struct Face {
    const char* name;
    const char* path;
};

const Face faces[] = {
    {"VST 2.x", KESTU_VST2_LIBRARY},
    {"CLAP", KESTU_CLAP_LIBRARY},
    {"VST 3", KESTU_VST3_BUNDLE},
    {"LV2", KESTU_LV2_BUNDLE},
};

struct Message {
    int frame; // from the start of the piece
    std::uint8_t status, data1, data2;
};

// A parameter change a host makes, at a frame of the piece.
struct Change {
    int frame;
    parameters::Id id;
    float value;
};

struct Piece {
    std::vector<Message> midi;
    std::vector<Change> changes;
    int frames = 0;
};

// Notes across the keyboard at several velocities, a legato pair, the wheel,
// a bend, a program change in the middle of a block and all notes off. The
// change is to another program than the one playing: VST 3 hosts send the
// program they show again, and the face rightly takes that as no change.
Piece notesAndControllers(int startWith, int changeTo)
{
    Piece piece;
    // The program, too, by MIDI: a host's own program calls differ by format
    // (an LV2 host loads a preset into the current program).
    piece.midi.push_back({0, 0xC0, static_cast<std::uint8_t>(startWith), 0});
    int frame = 0;
    for (int key = 24, i = 0; key <= 108; key += 12, ++i) {
        piece.midi.push_back({frame, 0x90, static_cast<std::uint8_t>(key), static_cast<std::uint8_t>(30 + 13 * i)});
        piece.midi.push_back({frame + 3000, 0x80, static_cast<std::uint8_t>(key), 0});
        frame += 3500;
    }
    piece.midi.push_back({frame, 0x90, 60, 100});
    piece.midi.push_back({frame + 1000, 0x90, 67, 90});
    piece.midi.push_back({frame + 1500, 0xB0, 1, 90});
    piece.midi.push_back({frame + 2000, 0xE0, 0, 100});
    piece.midi.push_back({frame + 2777, 0xC0, static_cast<std::uint8_t>(changeTo), 0});
    piece.midi.push_back({frame + 3000, 0x90, 48, 127});
    piece.midi.push_back({frame + 6000, 0x80, 48, 0});
    piece.midi.push_back({frame + 6100, 0x80, 67, 0});
    // A chord that all notes off ends.
    piece.midi.push_back({frame + 7000, 0x90, 72, 80});
    piece.midi.push_back({frame + 7300, 0x90, 76, 80});
    piece.midi.push_back({frame + 9000, 0xB0, 123, 0});
    piece.midi.push_back({frame + 9100, 0x80, 60, 0});
    piece.frames = frame + 14000;
    return piece;
}

// One long note whose cutoff and volume move inside blocks.
Piece movingParameters()
{
    Piece piece;
    piece.midi.push_back({10, 0x90, 57, 110});
    piece.midi.push_back({20000, 0x80, 57, 0});
    piece.changes = {{1234, parameters::kCutoff, 0.2f},   {1235, parameters::kResonance, 0.8f},
                     {5000, parameters::kCutoff, 0.9f},   {9999, parameters::kVolume, 0.3f},
                     {15000, parameters::kOsc2On, 0.0f}, {15001, parameters::kCutoff, 0.5f}};
    piece.frames = 26000;
    return piece;
}

struct Rendering {
    std::vector<float> left, right;
    bool operator==(const Rendering&) const = default;
};

// The synth itself, in this process: the reference every face must meet.
Rendering renderCore(const Piece& piece, double rate, int block, int program)
{
    core::HostLink quiet;
    core::Synth synth(quiet);
    synth.selectProgram(program);
    synth.activate(rate, block);
    synth.startProcessing();
    Rendering out;
    std::vector<float> left(static_cast<std::size_t>(block)), right(static_cast<std::size_t>(block));
    core::EventList events;
    for (int start = 0; start < piece.frames; start += block) {
        const int n = std::min(block, piece.frames - start);
        events.clear();
        for (const Change& c : piece.changes)
            if (c.frame >= start && c.frame < start + n)
                events.add(core::Event::parameterValue(static_cast<std::uint32_t>(c.frame - start), c.id, c.value));
        for (const Message& m : piece.midi)
            if (m.frame >= start && m.frame < start + n)
                events.add(core::Event::midiMessage(static_cast<std::uint32_t>(m.frame - start), m.status, m.data1,
                                                    m.data2));
        events.sortByFrame();
        float* outputs[2] = {left.data(), right.data()};
        synth.process(events, outputs, n);
        out.left.insert(out.left.end(), left.begin(), left.begin() + n);
        out.right.insert(out.right.end(), right.begin(), right.begin() + n);
    }
    synth.stopProcessing();
    synth.deactivate();
    return out;
}

// A block's MIDI laid out as VST 2.x hands it over, which every host of
// kestu-render takes and turns into its own format's events.
class MidiList {
public:
    void clear() { events.clear(); }
    void add(int frame, const Message& m)
    {
        vst::VstMidiEvent e{};
        e.type = vst::kVstMidiType;
        e.byteSize = sizeof e;
        e.deltaFrames = frame;
        e.midiData[0] = static_cast<char>(m.status);
        e.midiData[1] = static_cast<char>(m.data1);
        e.midiData[2] = static_cast<char>(m.data2);
        events.push_back(e);
    }
    vst::VstEvents* list()
    {
        storage.assign(sizeof(vst::VstEvents) + sizeof(vst::VstEvent*) * events.size(), 0);
        auto* l = reinterpret_cast<vst::VstEvents*>(storage.data());
        l->numEvents = static_cast<vst::VstInt32>(events.size());
        auto** slots = reinterpret_cast<vst::VstEvent**>(storage.data() + offsetof(vst::VstEvents, events));
        for (std::size_t i = 0; i < events.size(); ++i)
            slots[i] = reinterpret_cast<vst::VstEvent*>(&events[i]);
        return l;
    }

private:
    std::vector<vst::VstMidiEvent> events;
    std::vector<unsigned char> storage;
};

// Plays a stretch [from, to) of the piece's block starting at `start`.
void playStretch(render::PluginHost& host, const Piece& piece, int start, int from, int to, Rendering& out)
{
    MidiList midi;
    for (const Message& m : piece.midi)
        if (m.frame >= start + from && m.frame < start + to)
            midi.add(m.frame - start - from, m);
    host.processEvents(midi.list());
    host.process(to - from);
    out.left.insert(out.left.end(), host.output(0), host.output(0) + (to - from));
    out.right.insert(out.right.end(), host.output(1), host.output(1) + (to - from));
}

// Through a face as its host drives it. A format that carries parameters at
// their frames gets them so, in the block; the others' hosts cut the block
// there, as VST 2.x and LV2 hosts do.
Rendering renderFace(const Face& face, const Piece& piece, double rate, int block, int program)
{
    auto host = render::openPlugin(face.path, rate, block);
    if (program != 0)
        host->setProgram(program);
    host->start();
    Rendering out;
    for (int start = 0; start < piece.frames; start += block) {
        const int n = std::min(block, piece.frames - start);
        int from = 0;
        for (const Change& c : piece.changes) {
            if (c.frame < start || c.frame >= start + n)
                continue;
            if (host->setParameterAt(c.frame - start, c.id, c.value))
                continue;
            if (c.frame - start > from) {
                playStretch(*host, piece, start, from, c.frame - start, out);
                from = c.frame - start;
            }
            host->setParameter(c.id, c.value);
        }
        if (from == 0) {
            playStretch(*host, piece, start, 0, n, out);
        } else {
            playStretch(*host, piece, start, from, n, out);
        }
    }
    host->stop();
    return out;
}

void PrintTo(const Face& face, std::ostream* out)
{
    *out << face.name;
}

class FacesTest : public ::testing::TestWithParam<Face> {};

// Every rate from 8 kHz to 384 kHz and block sizes from 1 to 4096, each with
// another factory program.
TEST_P(FacesTest, RendersTheCoresSamples)
{
    const Face& face = GetParam();
    const double rates[] = {8000.0, 22050.0, 44100.0, 48000.0, 96000.0, 192000.0, 384000.0};
    const int blocks[] = {1, 37, 512, 4096};
    int program = 0;
    for (double rate : rates) {
        for (int block : blocks) {
            const Piece piece = notesAndControllers(program, (program + 21) % 64);
            SCOPED_TRACE(std::to_string(rate) + " Hz, blocks of " + std::to_string(block) + ", program " +
                         std::to_string(program));
            const Rendering reference = renderCore(piece, rate, block, 0);
            const Rendering rendered = renderFace(face, piece, rate, block, 0);
            ASSERT_EQ(rendered.left.size(), reference.left.size());
            EXPECT_TRUE(rendered == reference) << face.name << " differs from the core";
            program = (program + 9) % 64;
        }
    }
}

// A parameter takes effect at its frame: the same samples as the core,
// whose block is cut there, in every block size.
TEST_P(FacesTest, AParameterActsAtItsFrame)
{
    const Face& face = GetParam();
    const Piece piece = movingParameters();
    for (int block : {64, 512, 8192}) {
        SCOPED_TRACE(block);
        const Rendering reference = renderCore(piece, 44100, block, 3);
        EXPECT_TRUE(renderFace(face, piece, 44100, block, 3) == reference) << face.name;
    }
}

// Every face saves the synth's chunk, takes it back whole and saves the same
// bytes again; what changed since is undone by the load. The chunk is the
// core's own: the synth in this process, brought to the same state by the
// same MIDI program change and edit, saves the same bytes.
TEST_P(FacesTest, StateRoundTripIsByteIdenticalAndTheSameChunkInEveryFace)
{
    const Face& face = GetParam();
    auto host = render::openPlugin(face.path, 44100, 512);
    host->start();
    MidiList midi;
    midi.add(0, {0, 0xC0, 9, 0});
    host->processEvents(midi.list());
    host->process(512);
    host->setParameter(parameters::kCutoff, 0.37f);
    host->processEvents(nullptr);
    host->process(512);
    const std::vector<std::uint8_t> saved = host->saveStateBytes();

    host->setParameter(parameters::kResonance, 0.91f);
    midi.clear();
    midi.add(0, {0, 0xC0, 2, 0});
    host->processEvents(midi.list());
    host->process(512);
    host->loadStateBytes(saved);
    EXPECT_EQ(host->saveStateBytes(), saved) << face.name;
    host->stop();

    core::HostLink quiet;
    core::Synth synth(quiet);
    synth.selectProgram(9);
    synth.setParameter(parameters::kCutoff, 0.37f);
    EXPECT_EQ(synth.saveState(core::Synth::Scope::everything), std::vector<unsigned char>(saved.begin(), saved.end()));
}

INSTANTIATE_TEST_SUITE_P(EveryFace, FacesTest, ::testing::ValuesIn(faces),
                         [](const ::testing::TestParamInfo<Face>& info) {
                             std::string name = info.param.name;
                             std::string out;
                             for (char c : name)
                                 if (std::isalnum(static_cast<unsigned char>(c)))
                                     out += c;
                             return out;
                         });

} // namespace
