// The audio processor's side of the component: buses, set-up, and the
// block, whose events and parameter changes reach the synth at their samples.

#include "vst3/Vst3Face.h"

#include "core/Synth.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace vst3 {

namespace {

constexpr v3_speaker_arrangement kStereo = V3_SPEAKER_L | V3_SPEAKER_R;

std::int32_t clampOffset(std::int32_t offset, std::int32_t frames)
{
    return std::clamp(offset, 0, std::max(frames - 1, 0));
}

std::uint8_t midiVelocity(float velocity)
{
    return static_cast<std::uint8_t>(std::lround(unitRange(velocity) * 127.0));
}

std::uint32_t frameOf(std::int32_t offset)
{
    return static_cast<std::uint32_t>(offset);
}

} // namespace

v3_result Vst3Face::setBusArrangements(v3_speaker_arrangement*, std::int32_t inputCount,
                                             v3_speaker_arrangement* outputs, std::int32_t outputCount)
{
    // One stereo output, no inputs: the only layout the synth plays.
    if (inputCount == 0 && outputCount == 1 && outputs != nullptr && outputs[0] == kStereo)
        return V3_OK;
    return V3_FALSE;
}

v3_result Vst3Face::busArrangement(std::int32_t direction, std::int32_t index,
                                         v3_speaker_arrangement* arrangement)
{
    if (arrangement == nullptr || direction != V3_OUTPUT || index != 0)
        return V3_INVALID_ARG;
    *arrangement = kStereo;
    return V3_OK;
}

v3_result Vst3Face::canProcessSampleSize(std::int32_t size)
{
    // The synth renders 32-bit floats only.
    return size == V3_SAMPLE_32 ? V3_OK : V3_FALSE;
}

v3_result Vst3Face::setupProcessing(v3_process_setup* setup)
{
    if (setup == nullptr || setup->max_block_size <= 0)
        return V3_INVALID_ARG;
    if (setup->symbolic_sample_size != V3_SAMPLE_32)
        return V3_FALSE;
    // The synth keeps its previous rate when it refuses one.
    const bool rateTaken = synth_->setSampleRate(static_cast<float>(setup->sample_rate));
    synth_->setMaxBlockSize(setup->max_block_size);
    if (!rateTaken)
        return V3_FALSE;
    const auto frames = static_cast<std::size_t>(setup->max_block_size);
    events_.reserve(std::max<std::size_t>(768, std::min<std::size_t>(2 * frames, 16384)));
    parameterMidi_.reserve(std::max<std::size_t>(256, std::min<std::size_t>(frames, 8192)));
    maxBlockSize_ = setup->max_block_size;
    return V3_OK;
}

v3_result Vst3Face::setProcessing(v3_bool state)
{
    if (state != 0)
        synth_->startProcessing();
    else
        synth_->stopProcessing();
    return V3_OK;
}

v3_result Vst3Face::process(v3_process_data* data)
{
    if (data == nullptr || data->nframes < 0)
        return V3_INVALID_ARG;
    if (data->symbolic_sample_size != V3_SAMPLE_32)
        return V3_FALSE;
    const std::int32_t frames = data->nframes;

    float* outputs[2] = {nullptr, nullptr};
    v3_audio_bus_buffers* bus = nullptr;
    if (data->num_output_buses > 0 && data->outputs != nullptr && data->outputs[0].num_channels >= 2
        && data->outputs[0].channel_buffers_32 != nullptr) {
        bus = &data->outputs[0];
        outputs[0] = bus->channel_buffers_32[0];
        outputs[1] = bus->channel_buffers_32[1];
    }
    if (outputs[0] == nullptr || outputs[1] == nullptr) {
        // No buffers of the host's (a parameter flush): the synth runs
        // through the block without writing it anywhere, so nothing the size
        // of a block is kept for it, whatever size the host announced.
        bus = nullptr;
        if (frames > maxBlockSize_)
            return V3_INVALID_ARG;
        outputs[0] = nullptr;
        outputs[1] = nullptr;
    }

    outputChanges_ = data->output_params;
    events_.clear();
    parameterMidi_.clear();
    gatherParameterChanges(data->input_params, frames);
    for (std::size_t i = 0; i < parameterMidi_.size(); ++i)
        events_.add(parameterMidi_[i]);
    gatherEvents(data->input_events, frames);
    // Stable: at one frame the points stay ahead of the MIDI, so each
    // stretch renders with the values in force at its first sample.
    events_.sortByFrame();
    synth_->process(events_, outputs, frames);
    if (frames > 0 && bus != nullptr)
        bus->channel_silence_bitset = 0;
    outputChanges_ = nullptr;
    return V3_OK;
}

void Vst3Face::gatherParameterChanges(v3_param_changes** changes, std::int32_t frames)
{
    if (changes == nullptr)
        return;
    // A count is only the host's word: the first queue or point it cannot
    // hand over ends the list, so a count far beyond the real one is not
    // asked after, call by call, on the audio thread.
    const std::int32_t queues = methods(changes)->get_param_count(changes);
    int program = synth_->currentProgram();
    for (std::int32_t q = 0; q < queues; ++q) {
        v3_param_value_queue** queue = methods(changes)->get_param_data(changes, q);
        if (queue == nullptr)
            break;
        const ParameterRef ref = resolve(methods(queue)->get_param_id(queue));
        const std::int32_t count = methods(queue)->get_point_count(queue);
        for (std::int32_t k = 0; k < count; ++k) {
            std::int32_t offset = 0;
            double value = 0.0;
            if (methods(queue)->get_point(queue, k, &offset, &value) != V3_OK)
                break;
            offset = clampOffset(offset, frames);
            switch (ref.role) {
            case ParameterRole::sound:
                // While the user drags this control the editor's value is the newest.
                if (!editing_[static_cast<std::size_t>(ref.index)].load(std::memory_order_relaxed))
                    events_.add(core::Event::parameterValue(frameOf(offset), static_cast<parameters::Id>(ref.index),
                                                            fromNormalized(ref.index, value)));
                break;
            case ParameterRole::program: {
                // Carried out as a MIDI program change would be. A host that
                // already showed the change in its controller sends it here again.
                const int wanted = programFromNormalized(value);
                if (wanted != program) {
                    parameterMidi_.add(core::Event::programSelection(frameOf(offset), wanted));
                    program = wanted;
                }
                break;
            }
            case ParameterRole::midi: {
                // The controller's value of a stand-in stays what the host
                // set there: a host that reads values again and finds one
                // it did not set hands it back here, and the controller
                // would land a second time.
                std::uint8_t bytes[3] = {};
                midiMessageFor(ref.index, value, bytes);
                parameterMidi_.add(core::Event::midiMessage(frameOf(offset), bytes[0], bytes[1], bytes[2]));
                break;
            }
            case ParameterRole::unknown:
                break;
            }
        }
    }
}

void Vst3Face::gatherEvents(v3_event_list** events, std::int32_t frames)
{
    if (events == nullptr)
        return;
    const auto count = static_cast<std::int32_t>(methods(events)->get_event_count(events));
    for (std::int32_t i = 0; i < count; ++i) {
        v3_event e{};
        // As with parameter changes, the first event the host cannot hand
        // over ends the list.
        if (methods(events)->get_event(events, i, &e) != V3_OK)
            break;
        if (e.bus_index != 0)
            continue;
        const std::uint32_t frame = frameOf(clampOffset(e.sample_offset, frames));
        switch (e.type) {
        case V3_EVENT_NOTE_ON:
            if (e.note_on.pitch >= 0 && e.note_on.pitch <= 127)
                events_.add(core::Event::noteOn(frame, e.note_on.pitch, e.note_on.velocity, e.note_on.channel));
            break;
        case V3_EVENT_NOTE_OFF:
            if (e.note_off.pitch >= 0 && e.note_off.pitch <= 127)
                events_.add(core::Event::noteOff(frame, e.note_off.pitch, e.note_off.velocity, e.note_off.channel));
            break;
        case V3_EVENT_POLY_PRESSURE:
            if (e.poly_pressure.pitch >= 0 && e.poly_pressure.pitch <= 127)
                events_.add(core::Event::midiMessage(frame,
                                                     static_cast<std::uint8_t>(0xA0 | (e.poly_pressure.channel & 0x0F)),
                                                     static_cast<std::uint8_t>(e.poly_pressure.pitch & 0x7F),
                                                     midiVelocity(e.poly_pressure.pressure)));
            break;
        default:
            break;
        }
    }
}

void Vst3Face::sendFromAudioThread(v3_param_id id, double normalized)
{
    valuesChangedByAudio_.store(true, std::memory_order_relaxed);
    if (outputChanges_ == nullptr)
        return;
    std::int32_t queueIndex = 0;
    v3_param_value_queue** queue = methods(outputChanges_)->add_param_data(outputChanges_, &id, &queueIndex);
    if (queue == nullptr)
        return;
    std::int32_t pointIndex = 0;
    methods(queue)->add_point(queue, synth_->stretchStart(), normalized, &pointIndex);
}

} // namespace vst3
