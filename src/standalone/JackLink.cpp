#include "standalone/JackLink.h"

#include "core/Synth.h"

#include <jack/midiport.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <sys/mman.h>
#include <thread>

namespace standalone {

namespace {

// More MIDI than this in one block is beyond any keyboard; the rest waits
// for nobody and is dropped rather than grow the list on the audio thread.
constexpr std::size_t eventCapacity = 4096;

const char* const outputNames[2] = {"out_left", "out_right"};
const char* const midiInputName = "midi_in";

// MIDI channel messages carry one status byte and up to two data bytes;
// the synth reads nothing else (system exclusive, clock and the like).
bool isChannelMessage(const jack_midi_event_t& event)
{
    return event.size >= 1 && event.size <= 3 && event.buffer[0] >= 0x80 && event.buffer[0] < 0xF0;
}

std::vector<std::string> portList(jack_client_t* client, const char* pattern, const char* type, unsigned long flags)
{
    std::vector<std::string> names;
    if (client == nullptr)
        return names;
    if (const char** ports = jack_get_ports(client, pattern, type, flags)) {
        for (const char** port = ports; *port != nullptr; ++port)
            names.emplace_back(*port);
        jack_free(ports);
    }
    return names;
}

void quietly(const char*) {}

} // namespace

JackLink::JackLink(core::Synth& synth, std::string clientName) : synth_(synth), clientName_(std::move(clientName))
{
    events_.reserve(eventCapacity);
}

JackLink::~JackLink()
{
    close();
}

bool JackLink::open(std::string& message)
{
    close();
    // Without a server the library prints five lines for every attempt,
    // once a second while the program waits; the one message it needs is
    // its own.
    jack_set_error_function(quietly);
    jack_status_t status{};
    client_ = jack_client_open(clientName_.c_str(), JackNoStartServer, &status);
    jack_set_error_function(nullptr);
    if (client_ == nullptr) {
        message = (status & JackServerFailed) != 0 ? "no JACK server is running"
                                                   : "the JACK server refused the client \"" + clientName_ + "\"";
        return false;
    }
    actualName_ = jack_get_client_name(client_);
    for (int channel = 0; channel < 2; ++channel)
        outputs_[channel] = jack_port_register(client_, outputNames[channel], JACK_DEFAULT_AUDIO_TYPE,
                                               JackPortIsOutput | JackPortIsTerminal, 0);
    midiInput_ = jack_port_register(client_, midiInputName, JACK_DEFAULT_MIDI_TYPE, JackPortIsInput | JackPortIsTerminal, 0);
    if (outputs_[0] == nullptr || outputs_[1] == nullptr || midiInput_ == nullptr) {
        message = "JACK refused Kestu's ports";
        close();
        return false;
    }
    serverGone_ = false;
    processing_ = false;
    activeRate_ = jack_get_sample_rate(client_);
    announcedRate_ = activeRate_;
    blockSize_ = jack_get_buffer_size(client_);
    if (!synth_.activate(activeRate_, static_cast<int>(blockSize_.load()))) {
        message = "Kestu cannot play at JACK's rate of " + std::to_string(activeRate_) + " Hz";
        close();
        return false;
    }
    jack_set_process_callback(client_, &JackLink::onProcess, this);
    jack_set_sample_rate_callback(client_, &JackLink::onSampleRate, this);
    jack_set_buffer_size_callback(client_, &JackLink::onBufferSize, this);
    jack_set_xrun_callback(client_, &JackLink::onXrun, this);
    jack_on_info_shutdown(client_, &JackLink::onShutdown, this);
    if (jack_activate(client_) != 0) {
        message = "the JACK server would not start Kestu's processing";
        close();
        return false;
    }
    lockMemoryIfRealtime();
    makeWantedConnections();
    return true;
}

void JackLink::close()
{
    if (client_ == nullptr)
        return;
    // After a shutdown the server is gone and nothing processes; otherwise
    // deactivating waits for the last cycle to end.
    if (!serverGone_)
        jack_deactivate(client_);
    jack_client_close(client_);
    client_ = nullptr;
    outputs_[0] = outputs_[1] = midiInput_ = nullptr;
    synth_.deactivate();
}

bool JackLink::poll(std::string& message)
{
    if (client_ != nullptr && serverGone_) {
        message = std::string("the JACK server went away") + (goneReason_[0] != '\0' ? std::string(" (") + goneReason_ + ")" : "") +
                  "; Kestu waits for it to come back";
        close();
        return true;
    }
    if (client_ == nullptr) {
        std::string ignored;
        if (!open(ignored))
            return false;
        message = "connected to JACK as \"" + actualName_ + "\" at " + std::to_string(activeRate_) + " Hz";
        return true;
    }
    const std::uint32_t rate = announcedRate_;
    if (rate != activeRate_) {
        // A new rate rebuilds every rate-dependent module: done here, with
        // the audio thread kept out of the synth for the moment it takes.
        holdAudioThread();
        synth_.deactivate();
        const bool taken = synth_.activate(rate, static_cast<int>(blockSize_.load()));
        activeRate_ = rate;
        processing_ = false;
        releaseAudioThread();
        message = taken ? "JACK now runs at " + std::to_string(rate) + " Hz"
                        : "Kestu cannot play at JACK's new rate of " + std::to_string(rate) + " Hz";
        return true;
    }
    return false;
}

void JackLink::setWantedConnections(std::vector<std::string> midiSources, std::vector<std::string> audioDestinations,
                                    bool autoconnect)
{
    wantedMidi_ = std::move(midiSources);
    wantedAudio_ = std::move(audioDestinations);
    autoconnect_ = autoconnect;
}

void JackLink::makeWantedConnections()
{
    for (const std::string& pattern : wantedMidi_)
        for (const std::string& port : portList(client_, pattern.c_str(), JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput))
            jack_connect(client_, port.c_str(), jack_port_name(midiInput_));
    std::vector<std::string> destinations;
    for (const std::string& pattern : wantedAudio_)
        for (std::string& port : portList(client_, pattern.c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput))
            if (std::find(destinations.begin(), destinations.end(), port) == destinations.end())
                destinations.push_back(std::move(port));
    // Left, right, left, ...: "system:playback_.*" gives the usual pair.
    for (std::size_t i = 0; i < destinations.size(); ++i)
        jack_connect(client_, jack_port_name(outputs_[i % 2]), destinations[i].c_str());
    if (autoconnect_) {
        const auto captures =
            portList(client_, nullptr, JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput | JackPortIsPhysical);
        if (!captures.empty())
            jack_connect(client_, captures.front().c_str(), jack_port_name(midiInput_));
        const auto playbacks =
            portList(client_, nullptr, JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput | JackPortIsPhysical);
        for (std::size_t i = 0; i < playbacks.size() && i < 2; ++i)
            jack_connect(client_, jack_port_name(outputs_[i]), playbacks[i].c_str());
    }
}

std::vector<PortChoice> JackLink::midiSources() const
{
    std::vector<PortChoice> choices;
    for (std::string& port : portList(client_, nullptr, JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput))
        choices.push_back({port, jack_port_connected_to(midiInput_, port.c_str()) != 0});
    return choices;
}

std::vector<PortChoice> JackLink::audioDestinations() const
{
    std::vector<PortChoice> choices;
    for (std::string& port : portList(client_, nullptr, JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput)) {
        const bool connected = jack_port_connected_to(outputs_[0], port.c_str()) != 0 ||
                               jack_port_connected_to(outputs_[1], port.c_str()) != 0;
        choices.push_back({port, connected});
    }
    return choices;
}

void JackLink::toggleMidiSource(const std::string& port)
{
    if (client_ == nullptr)
        return;
    if (jack_port_connected_to(midiInput_, port.c_str()) != 0)
        jack_disconnect(client_, port.c_str(), jack_port_name(midiInput_));
    else
        jack_connect(client_, port.c_str(), jack_port_name(midiInput_));
}

void JackLink::toggleAudioDestination(const std::string& port)
{
    if (client_ == nullptr)
        return;
    bool wasConnected = false;
    for (jack_port_t* output : outputs_)
        if (jack_port_connected_to(output, port.c_str()) != 0) {
            jack_disconnect(client_, jack_port_name(output), port.c_str());
            wasConnected = true;
        }
    if (wasConnected)
        return;
    jack_port_t* output = jack_port_connected(outputs_[0]) == 0 ? outputs_[0] : outputs_[1];
    jack_connect(client_, jack_port_name(output), port.c_str());
}

JackStatus JackLink::status() const
{
    JackStatus status;
    status.connected = client_ != nullptr;
    status.xruns = xruns_;
    if (client_ != nullptr) {
        status.sampleRate = activeRate_;
        status.blockSize = blockSize_;
        status.load = jack_cpu_load(client_);
    }
    return status;
}

LinkStatus JackLink::statusView()
{
    return {[this] { return status(); }, [this] { return midiSources(); }, [this] { return audioDestinations(); },
            [this](const std::string& port) { toggleMidiSource(port); },
            [this](const std::string& port) { toggleAudioDestination(port); }};
}

std::string JackLink::outputPortName(int channel) const
{
    return actualName_ + ":" + outputNames[channel & 1];
}

std::string JackLink::midiPortName() const
{
    return actualName_ + ":" + midiInputName;
}

int JackLink::onProcess(jack_nframes_t frames, void* self)
{
    return static_cast<JackLink*>(self)->process(frames);
}

int JackLink::process(jack_nframes_t frames)
{
    float* outputs[2] = {static_cast<float*>(jack_port_get_buffer(outputs_[0], frames)),
                         static_cast<float*>(jack_port_get_buffer(outputs_[1], frames))};
    if (holdRequested_.load(std::memory_order_acquire)) {
        held_.store(true, std::memory_order_release);
        std::fill(outputs[0], outputs[0] + frames, 0.0f);
        std::fill(outputs[1], outputs[1] + frames, 0.0f);
        return 0;
    }
    if (!processing_) {
        synth_.startProcessing();
        processing_ = true;
    }
    events_.clear();
    void* midi = jack_port_get_buffer(midiInput_, frames);
    const jack_nframes_t count = jack_midi_get_event_count(midi);
    for (jack_nframes_t i = 0; i < count && events_.size() < eventCapacity; ++i) {
        jack_midi_event_t event;
        if (jack_midi_event_get(&event, midi, i) != 0 || !isChannelMessage(event))
            continue;
        events_.push_back(core::Event::midiMessage(event.time, event.buffer[0], event.size > 1 ? event.buffer[1] : 0,
                                                   event.size > 2 ? event.buffer[2] : 0));
    }
    synth_.process(events_, outputs, static_cast<int>(frames));
    return 0;
}

int JackLink::onSampleRate(jack_nframes_t rate, void* self)
{
    static_cast<JackLink*>(self)->announcedRate_ = rate;
    return 0;
}

int JackLink::onBufferSize(jack_nframes_t frames, void* self)
{
    // Nothing to rebuild: the synth renders a block longer than the one it
    // was activated with in stretches, so the new size only shows.
    static_cast<JackLink*>(self)->blockSize_ = frames;
    return 0;
}

int JackLink::onXrun(void* self)
{
    ++static_cast<JackLink*>(self)->xruns_;
    return 0;
}

void JackLink::onShutdown(jack_status_t, const char* reason, void* self)
{
    auto* link = static_cast<JackLink*>(self);
    std::snprintf(link->goneReason_, sizeof link->goneReason_, "%s", reason != nullptr ? reason : "");
    link->serverGone_ = true;
}

void JackLink::holdAudioThread()
{
    held_ = false;
    holdRequested_.store(true, std::memory_order_release);
    // A cycle takes at most a period; a server that stopped calling us
    // (gone, or frozen) must not freeze the program too.
    for (int wait = 0; wait < 200 && !held_.load(std::memory_order_acquire) && !serverGone_; ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

void JackLink::releaseAudioThread()
{
    holdRequested_.store(false, std::memory_order_release);
}

void JackLink::lockMemoryIfRealtime()
{
    // A real-time server wants its clients' memory resident so a page fault
    // never stalls a cycle; what is mapped now (the synth, its buffers) is
    // locked, later allocations of the window are not. A refusal (a low
    // RLIMIT_MEMLOCK) costs nothing but that safety.
    if (jack_is_realtime(client_) != 0)
        ::mlockall(MCL_CURRENT);
}

} // namespace standalone
