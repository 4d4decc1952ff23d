// The audio processor's side of the component: buses, set-up, and the
// block, whose events and parameter changes reach the synth at their samples.

#include "vst3/KestuComponent.h"

#include "plugin/kestu.h"
#include "vst3/OffsetOrder.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace vst3 {

namespace {

constexpr v3_speaker_arrangement kStereo = V3_SPEAKER_L | V3_SPEAKER_R;

// The synth this thread is running process() for, if any: its requests from
// inside the block are the audio thread's.
thread_local const KestuComponent* processingOnThisThread = nullptr;

class AudioThreadScope {
public:
    explicit AudioThreadScope(const KestuComponent* component) : previous_(processingOnThisThread)
    {
        processingOnThisThread = component;
    }
    ~AudioThreadScope() { processingOnThisThread = previous_; }

private:
    const KestuComponent* previous_;
};

std::int32_t clampOffset(std::int32_t offset, std::int32_t frames)
{
    return std::clamp(offset, 0, std::max(frames - 1, 0));
}

std::uint8_t midiVelocity(float velocity)
{
    return static_cast<std::uint8_t>(std::lround(unitRange(velocity) * 127.0));
}

} // namespace

bool KestuComponent::onAudioThread() const { return processingOnThisThread == this; }

v3_result KestuComponent::setBusArrangements(v3_speaker_arrangement*, std::int32_t inputCount,
                                             v3_speaker_arrangement* outputs, std::int32_t outputCount)
{
    // One stereo output, no inputs: the only layout the synth plays.
    if (inputCount == 0 && outputCount == 1 && outputs != nullptr && outputs[0] == kStereo)
        return V3_OK;
    return V3_FALSE;
}

v3_result KestuComponent::busArrangement(std::int32_t direction, std::int32_t index,
                                         v3_speaker_arrangement* arrangement)
{
    if (arrangement == nullptr || direction != V3_OUTPUT || index != 0)
        return V3_INVALID_ARG;
    *arrangement = kStereo;
    return V3_OK;
}

v3_result KestuComponent::canProcessSampleSize(std::int32_t size)
{
    // The synth renders 32-bit floats only.
    return size == V3_SAMPLE_32 ? V3_OK : V3_FALSE;
}

v3_result KestuComponent::setupProcessing(v3_process_setup* setup)
{
    if (setup == nullptr || setup->max_block_size <= 0)
        return V3_INVALID_ARG;
    if (setup->symbolic_sample_size != V3_SAMPLE_32)
        return V3_FALSE;
    const auto rate = static_cast<float>(setup->sample_rate);
    synth_->setBlockSizeAndSampleRate(setup->max_block_size, rate);
    // The synth keeps its previous rate when it refuses one.
    if (synth_->currentEngineSampleRate() != rate)
        return V3_FALSE;
    const auto frames = static_cast<std::size_t>(setup->max_block_size);
    midi_.reserve(std::max<std::size_t>(512, std::min<std::size_t>(frames, 8192)));
    points_.reserve(std::max<std::size_t>(256, std::min<std::size_t>(frames, 8192)));
    maxBlockSize_ = setup->max_block_size;
    return V3_OK;
}

v3_result KestuComponent::setProcessing(v3_bool state)
{
    if (state != 0)
        synth_->startProcess();
    else
        synth_->stopProcess();
    return V3_OK;
}

v3_result KestuComponent::process(v3_process_data* data)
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

    AudioThreadScope scope(this);
    outputChanges_ = data->output_params;
    midi_.clear();
    points_.clear();
    gatherParameterChanges(data->input_params, frames);
    gatherEvents(data->input_events, frames);
    midi_.sortByOffset();
    sortByOffset(points_);

    if (frames == 0) {
        for (const ParameterPoint& p : points_)
            applyPoint(p);
        if (midi_.size() > 0) {
            synth_->processEvents(midi_.slice(0, INT_MAX));
            synth_->processReplacing(nullptr, outputs, 0);
        }
    } else {
        render(outputs, frames);
        if (bus != nullptr)
            bus->channel_silence_bitset = 0;
    }
    outputChanges_ = nullptr;
    return V3_OK;
}

void KestuComponent::gatherParameterChanges(v3_param_changes** changes, std::int32_t frames)
{
    if (changes == nullptr)
        return;
    // A count is only the host's word: the first queue or point it cannot
    // hand over ends the list, so a count far beyond the real one is not
    // asked after, call by call, on the audio thread.
    const std::int32_t queues = methods(changes)->get_param_count(changes);
    int program = synth_->getProgram();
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
                points_.push_back({offset, ref.index, value});
                break;
            case ParameterRole::program: {
                // The synth's own MIDI program change, so it is carried out
                // exactly as a VST 2.x host's would be. A host that already
                // showed the change in its controller sends it here again.
                const int wanted = programFromNormalized(value);
                if (wanted != program) {
                    const std::uint8_t bytes[2] = {0xC0, static_cast<std::uint8_t>(wanted)};
                    midi_.add(offset, bytes, 2);
                    program = wanted;
                }
                break;
            }
            case ParameterRole::midi: {
                // The controller's value of a stand-in stays what the host
                // set there: a host that reads values again and finds one
                // it did not set hands it back here, and the controller
                // would land a second time.
                std::uint8_t bytes[3];
                const int size = midiMessageFor(ref.index, value, bytes);
                midi_.add(offset, bytes, size);
                break;
            }
            case ParameterRole::unknown:
                break;
            }
        }
    }
}

void KestuComponent::gatherEvents(v3_event_list** events, std::int32_t frames)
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
        const std::int32_t offset = clampOffset(e.sample_offset, frames);
        std::uint8_t bytes[3];
        switch (e.type) {
        case V3_EVENT_NOTE_ON:
            if (e.note_on.pitch < 0 || e.note_on.pitch > 127)
                continue;
            bytes[0] = static_cast<std::uint8_t>(0x90 | (e.note_on.channel & 0x0F));
            bytes[1] = static_cast<std::uint8_t>(e.note_on.pitch & 0x7F);
            // A note-on of velocity 0 stays what MIDI makes of it: a note-off.
            bytes[2] = midiVelocity(e.note_on.velocity);
            break;
        case V3_EVENT_NOTE_OFF:
            if (e.note_off.pitch < 0 || e.note_off.pitch > 127)
                continue;
            bytes[0] = static_cast<std::uint8_t>(0x80 | (e.note_off.channel & 0x0F));
            bytes[1] = static_cast<std::uint8_t>(e.note_off.pitch & 0x7F);
            bytes[2] = midiVelocity(e.note_off.velocity);
            break;
        case V3_EVENT_POLY_PRESSURE:
            if (e.poly_pressure.pitch < 0 || e.poly_pressure.pitch > 127)
                continue;
            bytes[0] = static_cast<std::uint8_t>(0xA0 | (e.poly_pressure.channel & 0x0F));
            bytes[1] = static_cast<std::uint8_t>(e.poly_pressure.pitch & 0x7F);
            bytes[2] = midiVelocity(e.poly_pressure.pressure);
            break;
        default:
            continue;
        }
        midi_.add(offset, bytes, 3);
    }
}

void KestuComponent::render(float** outputs, std::int32_t frames)
{
    // The block is cut where a parameter changes: each stretch gets its own
    // events and renders with the values in force at its first sample. A
    // block without parameter changes is one call of each, as a VST 2.x
    // host makes them, so the two formats render the same samples.
    midi_.rewind();
    std::size_t p = 0;
    std::int32_t start = 0;
    while (start < frames) {
        while (p < points_.size() && points_[p].offset <= start)
            applyPoint(points_[p++]);
        const std::int32_t end = p < points_.size() ? points_[p].offset : frames;
        segmentStart_ = start;
        synth_->processEvents(midi_.slice(start, end == frames ? INT_MAX : end));
        float* stretch[2] = {outputs[0] != nullptr ? outputs[0] + start : nullptr,
                             outputs[1] != nullptr ? outputs[1] + start : nullptr};
        synth_->processReplacing(nullptr, stretch, end - start);
        start = end;
    }
    segmentStart_ = 0;
}

void KestuComponent::applyPoint(const ParameterPoint& point)
{
    // While the user drags this control the editor's value is the newest.
    if (editing_[static_cast<std::size_t>(point.index)].load(std::memory_order_relaxed))
        return;
    synth_->setParameter(point.index, fromNormalized(point.index, point.value));
}

void KestuComponent::sendFromAudioThread(v3_param_id id, double normalized)
{
    valuesChangedByAudio_.store(true, std::memory_order_relaxed);
    if (outputChanges_ == nullptr)
        return;
    std::int32_t queueIndex = 0;
    v3_param_value_queue** queue = methods(outputChanges_)->add_param_data(outputChanges_, &id, &queueIndex);
    if (queue == nullptr)
        return;
    std::int32_t pointIndex = 0;
    methods(queue)->add_point(queue, segmentStart_, normalized, &pointIndex);
}

} // namespace vst3
