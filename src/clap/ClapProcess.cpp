// The audio thread: the host's events at their frames, the synth's blocks
// between them, and the synth's edits back to the host.

#include "clap/ClapPlugin.h"

#include "clap/ParameterMapping.h"
#include "plugin/kestu.h"

#include <cmath>

namespace {

std::uint8_t midiByte(int value) { return static_cast<std::uint8_t>(value < 0 ? 0 : (value > 127 ? 127 : value)); }

// A note-on at velocity 0 would be a note-off in MIDI.
std::uint8_t noteOnVelocity(double velocity)
{
    const double scaled = std::round(velocity * 127.0);
    return scaled >= 1.0 ? midiByte(static_cast<int>(scaled < 127.0 ? scaled : 127.0)) : 1;
}

std::uint8_t noteOffVelocity(double velocity)
{
    const double scaled = std::round(velocity * 127.0);
    return scaled >= 0.0 ? midiByte(static_cast<int>(scaled < 127.0 ? scaled : 127.0)) : 0;
}

std::uint8_t channelOf(std::int16_t channel) { return static_cast<std::uint8_t>(channel >= 0 && channel < 16 ? channel : 0); }

// A choke of key -1 matches every sounding note.
bool chokesEveryNote(const clap_event_header_t& header)
{
    return header.type == CLAP_EVENT_NOTE_CHOKE && header.size >= sizeof(clap_event_note_t) &&
           reinterpret_cast<const clap_event_note_t&>(header).key == -1;
}

} // namespace

clap_process_status ClapPlugin::process(const clap_process_t& process)
{
    KESTU_CLAP_AUDIO_THREAD();
    if (process.audio_outputs_count < 1 || process.audio_outputs == nullptr ||
        process.audio_outputs[0].channel_count < 2 || process.audio_outputs[0].data32 == nullptr ||
        process.audio_outputs[0].data32[0] == nullptr || process.audio_outputs[0].data32[1] == nullptr)
        return CLAP_PROCESS_ERROR;

    HostCall call(*this, CallOnThisThread::handsEditsOn);
    float* outputs[2] = {process.audio_outputs[0].data32[0], process.audio_outputs[0].data32[1]};
    applyEvents(process.in_events, outputs, process.frames_count);
    sendEdits(process.out_events);
    return CLAP_PROCESS_CONTINUE;
}

void ClapPlugin::flush(const clap_input_events_t* in, const clap_output_events_t* out)
{
    HostCall call(*this, CallOnThisThread::handsEditsOn);
    applyEvents(in, nullptr, 0);
    // Notes and controllers without a block to play them in are dropped;
    // parameters and program changes need no block.
    midi.keepProgramChangesOnly();
    if (!midi.empty())
        synth->processEvents(midi.list());
    midi.clear();
    sendEdits(out);
}

void ClapPlugin::applyEvents(const clap_input_events_t* in, float** outputs, std::uint32_t frames)
{
    midi.clear();
    std::uint32_t from = 0;
    const std::uint32_t count = in != nullptr && in->size != nullptr ? in->size(in) : 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        const clap_event_header_t* header = in->get(in, i);
        if (header == nullptr || header->space_id != CLAP_CORE_EVENT_SPACE_ID)
            continue;
        // Events come in frame order; one past the block plays at its end.
        std::uint32_t frame = header->time < frames ? header->time : (frames > 0 ? frames - 1 : 0);
        if (frame < from)
            frame = from;
        if (outputs != nullptr) {
            // A parameter change splits the block at its frame, since the synth
            // takes parameters between blocks; so does a full MIDI list. A choke
            // of every note becomes the synth's all-notes-off, which acts when
            // the synth reads it, not at its frame: the MIDI before it is
            // played first, even MIDI at the same frame.
            const bool chokes = chokesEveryNote(*header);
            const bool splits = header->type == CLAP_EVENT_PARAM_VALUE || chokes || midi.full();
            if (splits && (frame > from || (chokes && !midi.empty()))) {
                render(outputs, from, frame);
                from = frame;
            }
        }
        applyEvent(*header, frame - from);
    }
    // A block of no frames still hands its MIDI to the synth, as a VST 2.x
    // host's empty block does: a note-off dropped there would hang the note.
    if (outputs != nullptr && (frames > from || !midi.empty()))
        render(outputs, from, frames);
}

void ClapPlugin::applyEvent(const clap_event_header_t& header, std::uint32_t delta)
{
    switch (header.type) {
    case CLAP_EVENT_NOTE_ON:
    case CLAP_EVENT_NOTE_OFF:
    case CLAP_EVENT_NOTE_CHOKE: {
        if (header.size < sizeof(clap_event_note_t))
            return;
        const auto& note = reinterpret_cast<const clap_event_note_t&>(header);
        const std::uint8_t channel = channelOf(note.channel);
        if (note.key < 0 || note.key > 127) {
            // No other event's wildcard key names a note of a monophonic
            // synth; the synth hears every channel alike.
            if (chokesEveryNote(header))
                addMidi(delta, 0xB0 | channel, 123, 0);
            return;
        }
        if (header.type == CLAP_EVENT_NOTE_ON)
            addMidi(delta, 0x90 | channel, midiByte(note.key), noteOnVelocity(note.velocity));
        else
            addMidi(delta, 0x80 | channel, midiByte(note.key),
                    header.type == CLAP_EVENT_NOTE_OFF ? noteOffVelocity(note.velocity) : 0);
        break;
    }
    case CLAP_EVENT_MIDI: {
        if (header.size < sizeof(clap_event_midi_t))
            return;
        const auto& message = reinterpret_cast<const clap_event_midi_t&>(header);
        addMidi(delta, message.data[0], message.data[1], message.data[2]);
        break;
    }
    case CLAP_EVENT_PARAM_VALUE: {
        if (header.size < sizeof(clap_event_param_value_t))
            return;
        const auto& change = reinterpret_cast<const clap_event_param_value_t&>(header);
        if (clapparams::writable(change.param_id))
            synth->setParameter(static_cast<vst::VstInt32>(change.param_id),
                                clapparams::fromPlain(change.param_id, change.value));
        break;
    }
    default:
        break; // gestures, modulation, expressions, transport and sysex are not used
    }
}

void ClapPlugin::addMidi(std::uint32_t delta, std::uint8_t status, std::uint8_t data1, std::uint8_t data2)
{
    midi.add(static_cast<std::int32_t>(delta), status, data1, data2);
}

void ClapPlugin::render(float** outputs, std::uint32_t from, std::uint32_t to)
{
    synth->processEvents(midi.list());
    midi.clear();
    float* stretch[2] = {outputs[0] + from, outputs[1] + from};
    synth->processReplacing(nullptr, stretch, static_cast<vst::VstInt32>(to - from));
}
