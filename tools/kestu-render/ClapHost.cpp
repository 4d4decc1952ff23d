#include "ClapHost.h"

#include <algorithm>

#include <clap/ext/audio-ports.h>
#include <clap/ext/state.h>
#include <clap/ext/timer-support.h>
#include <clap/plugin-factory.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cmath>
#include <cstring>
#include <sys/stat.h>

namespace render {

namespace {

ClapHost::Requests& requestsOf(const clap_host_t* host)
{
    return *static_cast<ClapHost::Requests*>(host->host_data);
}

const void* hostExtension(const clap_host_t*, const char* id)
{
    static const clap_host_timer_support_t timers{
        [](const clap_host_t* host, std::uint32_t, clap_id* timer) {
            auto& list = requestsOf(host).timers;
            *timer = static_cast<clap_id>(list.size() + 1);
            list.push_back(*timer);
            return true;
        },
        [](const clap_host_t* host, clap_id timer) {
            for (clap_id& t : requestsOf(host).timers)
                if (t == timer) {
                    t = CLAP_INVALID_ID;
                    return true;
                }
            return false;
        },
    };
    return std::strcmp(id, CLAP_EXT_TIMER_SUPPORT) == 0 ? &timers : nullptr;
}

// The events of a block or a flush, in the order given.
struct InputList {
    std::vector<const clap_event_header_t*> events;
    clap_input_events_t list{};
    InputList()
    {
        list.ctx = &events;
        list.size = [](const clap_input_events_t* l) {
            return static_cast<std::uint32_t>(static_cast<const std::vector<const clap_event_header_t*>*>(l->ctx)->size());
        };
        list.get = [](const clap_input_events_t* l, std::uint32_t i) {
            return (*static_cast<const std::vector<const clap_event_header_t*>*>(l->ctx))[i];
        };
    }
    template <typename Event>
    void add(const std::vector<Event>& from)
    {
        for (const Event& event : from)
            events.push_back(&event.header);
    }
    // In time order, as CLAP wants a block's events; equal times keep theirs.
    void sortByTime()
    {
        std::stable_sort(events.begin(), events.end(),
                         [](const clap_event_header_t* a, const clap_event_header_t* b) { return a->time < b->time; });
    }
};

// The renderer records nothing a plug-in reports back.
const clap_output_events_t ignoredOutput{nullptr, [](const clap_output_events_t*, const clap_event_header_t*) {
                                             return true;
                                         }};

} // namespace

ClapHost::ClapHost(const std::string& path, double sampleRate, int blockSize)
    : sampleRate_(sampleRate), blockSize_(blockSize)
{
    struct stat info{};
    if (stat(path.c_str(), &info) != 0)
        throw HostError("plug-in " + path + " not found: " + std::strerror(errno));
    if (!S_ISREG(info.st_mode))
        throw HostError("plug-in " + path + " is not a file");
    if (!library_.open(path))
        throw HostError("cannot load plug-in " + path + ": " + library_.error());
    entry_ = static_cast<const clap_plugin_entry_t*>(library_.symbol("clap_entry"));
    if (entry_ == nullptr || !clap_version_is_compatible(entry_->clap_version))
        throw HostError(path + " is not a CLAP plug-in: it exports no compatible clap_entry");
    if (!entry_->init(path.c_str())) {
        entry_ = nullptr;
        throw HostError(path + ": the CLAP entry refused to start");
    }
    const auto* factory = static_cast<const clap_plugin_factory_t*>(entry_->get_factory(CLAP_PLUGIN_FACTORY_ID));
    const clap_plugin_descriptor_t* descriptor =
        factory != nullptr && factory->get_plugin_count(factory) > 0 ? factory->get_plugin_descriptor(factory, 0)
                                                                     : nullptr;
    if (descriptor == nullptr) {
        entry_->deinit();
        entry_ = nullptr;
        throw HostError(path + ": the CLAP library offers no plug-in");
    }

    host_.clap_version = CLAP_VERSION;
    host_.host_data = &requests_;
    host_.name = "kestu-render";
    host_.vendor = "Nerovask";
    host_.url = "";
    host_.version = "1.0";
    host_.get_extension = hostExtension;
    host_.request_restart = [](const clap_host_t*) {};
    host_.request_process = [](const clap_host_t*) {};
    host_.request_callback = [](const clap_host_t* host) { requestsOf(host).callback = true; };
    plugin_ = factory->create_plugin(factory, &host_, descriptor->id);
    if (plugin_ == nullptr || !plugin_->init(plugin_)) {
        if (plugin_ != nullptr)
            plugin_->destroy(plugin_);
        plugin_ = nullptr;
        entry_->deinit();
        entry_ = nullptr;
        throw HostError(path + ": the CLAP plug-in " + descriptor->id + " could not be created");
    }

    params_ = static_cast<const clap_plugin_params_t*>(plugin_->get_extension(plugin_, CLAP_EXT_PARAMS));
    for (std::uint32_t i = 0; params_ != nullptr && i < params_->count(plugin_); ++i) {
        clap_param_info_t parameter{};
        if (params_->get_info(plugin_, i, &parameter)) {
            parameterIds_.push_back(parameter.id);
            parameterInfo_.push_back(parameter);
        }
    }

    // The main output's channels; two when the plug-in does not say.
    std::uint32_t channels = 2;
    const auto* ports = static_cast<const clap_plugin_audio_ports_t*>(plugin_->get_extension(plugin_, CLAP_EXT_AUDIO_PORTS));
    clap_audio_port_info_t port{};
    if (ports != nullptr && ports->count(plugin_, false) > 0 && ports->get(plugin_, 0, false, &port))
        channels = port.channel_count;
    if (channels < 1 || channels > 64) {
        release();
        throw HostError(path + ": the plug-in reports an implausible number of audio channels");
    }
    outputs_.assign(channels, std::vector<float>(std::size_t(blockSize), 0.0f));
    for (auto& channel : outputs_)
        outputPointers_.push_back(channel.data());
}

ClapHost::~ClapHost() { release(); }

void ClapHost::release()
{
    if (plugin_ != nullptr) {
        stop();
        plugin_->destroy(plugin_);
        plugin_ = nullptr;
    }
    if (entry_ != nullptr) {
        entry_->deinit();
        entry_ = nullptr;
    }
}

void ClapHost::setProgram(int program)
{
    clap_event_midi_t change{};
    change.header = {sizeof change, 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_MIDI, 0};
    change.data[0] = 0xC0;
    change.data[1] = static_cast<std::uint8_t>(program & 0x7F);
    pendingPrograms_.push_back(change);
    flush();
}

clap_event_param_value_t ClapHost::changeOf(int index, float value, std::uint32_t frame) const
{
    const clap_param_info_t& parameter = parameterInfo_[std::size_t(index)];
    double plain = parameter.min_value + double(value) * (parameter.max_value - parameter.min_value);
    if (parameter.flags & CLAP_PARAM_IS_STEPPED)
        plain = std::round(plain);
    clap_event_param_value_t change{};
    change.header = {sizeof change, frame, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0};
    change.param_id = parameter.id;
    change.cookie = parameter.cookie;
    change.note_id = -1;
    change.port_index = -1;
    change.channel = -1;
    change.key = -1;
    change.value = plain;
    return change;
}

void ClapHost::setParameter(int index, float value)
{
    if (index < 0 || std::size_t(index) >= parameterInfo_.size())
        return;
    pendingParameters_.push_back(changeOf(index, value, 0));
    flush();
}

// The next block takes it at its frame, among its MIDI in time order.
bool ClapHost::setParameterAt(int frame, int index, float value)
{
    if (index < 0 || std::size_t(index) >= parameterInfo_.size() || !active_)
        return false;
    timedParameters_.push_back(changeOf(index, value, static_cast<std::uint32_t>(frame)));
    return true;
}


void ClapHost::flush()
{
    if (processing_ || params_ == nullptr)
        return; // the next block takes them
    InputList in;
    in.add(pendingParameters_);
    in.add(pendingPrograms_);
    params_->flush(plugin_, &in.list, &ignoredOutput);
    pendingParameters_.clear();
    pendingPrograms_.clear();
}

void ClapHost::start()
{
    if (active_)
        return;
    if (!plugin_->activate(plugin_, sampleRate_, 1, std::uint32_t(blockSize_)))
        throw HostError("the CLAP plug-in refused to activate at " + std::to_string(sampleRate_) + " Hz");
    active_ = true;
    if (!plugin_->start_processing(plugin_)) {
        plugin_->deactivate(plugin_);
        active_ = false;
        throw HostError("the CLAP plug-in refused to start processing");
    }
    processing_ = true;
}

void ClapHost::stop()
{
    if (processing_) {
        plugin_->stop_processing(plugin_);
        processing_ = false;
    }
    if (active_) {
        plugin_->deactivate(plugin_);
        active_ = false;
    }
}

void ClapHost::idle()
{
    const auto* timers =
        static_cast<const clap_plugin_timer_support_t*>(plugin_->get_extension(plugin_, CLAP_EXT_TIMER_SUPPORT));
    if (timers != nullptr)
        for (std::size_t i = 0; i < requests_.timers.size(); ++i)
            if (requests_.timers[i] != CLAP_INVALID_ID)
                timers->on_timer(plugin_, requests_.timers[i]);
    if (requests_.callback) {
        requests_.callback = false;
        plugin_->on_main_thread(plugin_);
    }
}

void ClapHost::processEvents(vst::VstEvents* events)
{
    midi_.clear();
    if (events == nullptr)
        return;
    const auto* slots = reinterpret_cast<const vst::VstEvent* const*>(reinterpret_cast<const char*>(events) +
                                                                        offsetof(vst::VstEvents, events));
    for (vst::VstInt32 i = 0; i < events->numEvents; ++i) {
        const vst::VstEvent* event = slots[i];
        if (event == nullptr || event->type != vst::kVstMidiType)
            continue;
        const auto* message = reinterpret_cast<const vst::VstMidiEvent*>(event);
        clap_event_midi_t midi{};
        const auto time = static_cast<std::uint32_t>(message->deltaFrames > 0 ? message->deltaFrames : 0);
        midi.header = {sizeof midi, time, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_MIDI, 0};
        for (int b = 0; b < 3; ++b)
            midi.data[b] = static_cast<std::uint8_t>(message->midiData[b]);
        midi_.push_back(midi);
    }
}

void ClapHost::process(int frames)
{
    clap_audio_buffer_t out{};
    out.data32 = outputPointers_.data();
    out.channel_count = static_cast<std::uint32_t>(outputPointers_.size());
    // Changes made while processing lead the block.
    InputList in;
    in.add(pendingParameters_);
    in.add(pendingPrograms_);
    in.add(midi_);
    if (!timedParameters_.empty()) {
        in.add(timedParameters_);
        in.sortByTime();
    }
    clap_process_t block{};
    block.steady_time = steadyTime_;
    block.frames_count = static_cast<std::uint32_t>(frames);
    block.audio_outputs = &out;
    block.audio_outputs_count = 1;
    block.in_events = &in.list;
    block.out_events = &ignoredOutput;
    steadyTime_ += frames;
    if (plugin_->process(plugin_, &block) == CLAP_PROCESS_ERROR)
        throw HostError("the CLAP plug-in failed to process a block");
    midi_.clear();
    pendingParameters_.clear();
    pendingPrograms_.clear();
    timedParameters_.clear();
}

namespace {

// The streams a host saves a state into and loads it from, over memory.
struct StateBuffer {
    std::vector<std::uint8_t> bytes;
    std::size_t read = 0;
};

std::int64_t writeState(const clap_ostream_t* stream, const void* data, std::uint64_t size)
{
    auto* buffer = static_cast<StateBuffer*>(stream->ctx);
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    buffer->bytes.insert(buffer->bytes.end(), bytes, bytes + size);
    return static_cast<std::int64_t>(size);
}

std::int64_t readState(const clap_istream_t* stream, void* data, std::uint64_t size)
{
    auto* buffer = static_cast<StateBuffer*>(stream->ctx);
    const std::size_t count = std::min<std::size_t>(std::size_t(size), buffer->bytes.size() - buffer->read);
    std::copy_n(buffer->bytes.begin() + std::ptrdiff_t(buffer->read), count, static_cast<std::uint8_t*>(data));
    buffer->read += count;
    return static_cast<std::int64_t>(count);
}

} // namespace

std::vector<std::uint8_t> ClapHost::saveStateBytes()
{
    const auto* state = static_cast<const clap_plugin_state_t*>(plugin_->get_extension(plugin_, CLAP_EXT_STATE));
    StateBuffer buffer;
    const clap_ostream_t stream{&buffer, writeState};
    if (state == nullptr || !state->save(plugin_, &stream))
        throw HostError("the plug-in gave no state");
    return buffer.bytes;
}

void ClapHost::loadStateBytes(const std::vector<std::uint8_t>& bytes)
{
    const auto* state = static_cast<const clap_plugin_state_t*>(plugin_->get_extension(plugin_, CLAP_EXT_STATE));
    StateBuffer buffer{bytes, 0};
    const clap_istream_t stream{&buffer, readState};
    if (state == nullptr || !state->load(plugin_, &stream))
        throw HostError("the plug-in refused the state");
}

} // namespace render

