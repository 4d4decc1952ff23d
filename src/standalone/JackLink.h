#pragma once

#include "core/Event.h"
#include "standalone/LinkStatus.h"

#include <jack/jack.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace core {
class Synth;
}

namespace standalone {

// The synth as a JACK client: two audio outputs and one MIDI input. The
// process callback hands the block's MIDI to the synth and renders; nothing
// there allocates, locks or waits. Everything else (connecting, a rate
// change, the server going away and coming back) is the main thread's, in
// poll().
class JackLink {
public:
    JackLink(core::Synth& synth, std::string clientName);
    ~JackLink();
    JackLink(const JackLink&) = delete;
    JackLink& operator=(const JackLink&) = delete;

    // Opens the client (never starting a server), activates the synth at
    // JACK's rate and block and starts processing. False, with `message`
    // set, when there is no server or it refuses the client.
    bool open(std::string& message);
    void close();
    bool isOpen() const { return client_ != nullptr; }

    // Main thread, a few times a second: notices a server that went away
    // (closing the client, `message` says so) and tries to reconnect to one
    // that came back (`message` says so too), and applies a rate change.
    // Returns true when `message` holds news.
    bool poll(std::string& message);

    // The ports to connect whenever the client opens: MIDI sources and
    // audio destinations as JACK port names or patterns, and whether to take
    // the system's first MIDI capture and playback ports.
    void setWantedConnections(std::vector<std::string> midiSources, std::vector<std::string> audioDestinations,
                              bool autoconnect);

    // Ports of other clients one could connect, and whether they are.
    std::vector<PortChoice> midiSources() const;
    std::vector<PortChoice> audioDestinations() const;
    // Connects when not connected, disconnects when connected. A MIDI
    // source feeds the input; an audio destination takes the left output,
    // or the right one when the left already has a destination.
    void toggleMidiSource(const std::string& port);
    void toggleAudioDestination(const std::string& port);

    JackStatus status() const;
    // The link as the status bar sees it.
    LinkStatus statusView();
    const std::string& clientName() const { return actualName_; }
    std::string outputPortName(int channel) const;
    std::string midiPortName() const;

private:
    static int onProcess(jack_nframes_t frames, void* self);
    static int onSampleRate(jack_nframes_t rate, void* self);
    static int onBufferSize(jack_nframes_t frames, void* self);
    static int onXrun(void* self);
    static void onShutdown(jack_status_t, const char* reason, void* self);

    int process(jack_nframes_t frames);
    void makeWantedConnections();
    void lockMemoryIfRealtime();
    // Keeps the audio thread out of the synth while the main thread
    // reconfigures it; the process callback writes silence meanwhile.
    void holdAudioThread();
    void releaseAudioThread();

    core::Synth& synth_;
    std::string clientName_;
    std::string actualName_;
    jack_client_t* client_ = nullptr;
    jack_port_t* outputs_[2] = {};
    jack_port_t* midiInput_ = nullptr;

    std::vector<std::string> wantedMidi_;
    std::vector<std::string> wantedAudio_;
    bool autoconnect_ = false;

    // The rate the synth plays at, and one JACK announced since.
    std::uint32_t activeRate_ = 0;
    std::atomic<std::uint32_t> announcedRate_{0};
    std::atomic<std::uint32_t> blockSize_{0};
    std::atomic<std::uint64_t> xruns_{0};
    std::atomic<bool> serverGone_{false};
    // Written by JACK's thread before serverGone_ is set, read after.
    char goneReason_[256] = {};
    std::atomic<bool> holdRequested_{false};
    std::atomic<bool> held_{false};
    // The audio thread tells the synth once that it processes.
    bool processing_ = false;
    // The block's MIDI, with room for every event a dense block brings;
    // reserved once, so the audio thread never allocates.
    std::vector<core::Event> events_;
};

} // namespace standalone
