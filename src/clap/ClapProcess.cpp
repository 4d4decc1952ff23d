// The audio thread: the host's events at their frames, the synth's blocks
// between them, and the synth's edits back to the host.

#include "clap/ClapFace.h"

#include "clap/ParameterMapping.h"
#include "core/Synth.h"


namespace {

std::uint8_t channelOf(std::int16_t channel) { return static_cast<std::uint8_t>(channel >= 0 && channel < 16 ? channel : 0); }

} // namespace

clap_process_status ClapFace::process(const clap_process_t& process)
{
    KESTU_CLAP_AUDIO_THREAD();
    if (process.audio_outputs_count < 1 || process.audio_outputs == nullptr ||
        process.audio_outputs[0].channel_count < 2 || process.audio_outputs[0].data32 == nullptr ||
        process.audio_outputs[0].data32[0] == nullptr || process.audio_outputs[0].data32[1] == nullptr)
        return CLAP_PROCESS_ERROR;

    HostCall call(*this, CallOnThisThread::handsEditsOn);
    float* outputs[2] = {process.audio_outputs[0].data32[0], process.audio_outputs[0].data32[1]};
    gatherEvents(process.in_events, true);
    synth->process(events, outputs, static_cast<int>(process.frames_count));
    sendEdits(process.out_events);
    return CLAP_PROCESS_CONTINUE;
}

// Notes and controllers without a block to play them in are dropped;
// parameters and program changes need no block.
void ClapFace::flush(const clap_input_events_t* in, const clap_output_events_t* out)
{
    HostCall call(*this, CallOnThisThread::handsEditsOn);
    gatherEvents(in, false);
    if (!events.empty())
        synth->process(events, nullptr, 0);
    sendEdits(out);
}

void ClapFace::gatherEvents(const clap_input_events_t* in, bool withNotes)
{
    events.clear();
    const std::uint32_t count = in != nullptr && in->size != nullptr ? in->size(in) : 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        const clap_event_header_t* header = in->get(in, i);
        if (header != nullptr && header->space_id == CLAP_CORE_EVENT_SPACE_ID)
            gatherEvent(*header, withNotes);
    }
}

void ClapFace::gatherEvent(const clap_event_header_t& header, bool withNotes)
{
    switch (header.type) {
    case CLAP_EVENT_NOTE_ON:
    case CLAP_EVENT_NOTE_OFF:
    case CLAP_EVENT_NOTE_CHOKE: {
        if (!withNotes || header.size < sizeof(clap_event_note_t))
            return;
        const auto& note = reinterpret_cast<const clap_event_note_t&>(header);
        const std::uint8_t channel = channelOf(note.channel);
        if (note.key < 0 || note.key > 127) {
            // No other event's wildcard key names a note of a monophonic
            // synth; the synth hears every channel alike.
            if (header.type == CLAP_EVENT_NOTE_CHOKE && note.key == -1)
                events.add(core::Event::chokeEveryNote(header.time));
            return;
        }
        const auto velocity = static_cast<float>(note.velocity);
        if (header.type == CLAP_EVENT_NOTE_ON)
            events.add(core::Event::noteOn(header.time, note.key, velocity, channel));
        else
            events.add(core::Event::noteOff(header.time, note.key,
                                            header.type == CLAP_EVENT_NOTE_OFF ? velocity : 0.0f, channel));
        break;
    }
    case CLAP_EVENT_MIDI: {
        if (header.size < sizeof(clap_event_midi_t))
            return;
        const auto& message = reinterpret_cast<const clap_event_midi_t&>(header);
        if (withNotes || (message.data[0] & 0xF0) == 0xC0)
            events.add(core::Event::midiMessage(header.time, message.data[0], message.data[1], message.data[2]));
        break;
    }
    case CLAP_EVENT_PARAM_VALUE: {
        if (header.size < sizeof(clap_event_param_value_t))
            return;
        const auto& change = reinterpret_cast<const clap_event_param_value_t&>(header);
        if (clapparams::writable(change.param_id))
            events.add(core::Event::parameterValue(header.time, static_cast<parameters::Id>(change.param_id),
                                                   clapparams::fromPlain(change.param_id, change.value)));
        break;
    }
    default:
        break; // gestures, modulation, expressions, transport and sysex are not used
    }
}
