// jack-play-record MIDI_FILE OUT.wav SECONDS
//
// A JACK client for the jalv test: plays a standard MIDI file from its MIDI
// output, each event at its frame, and records its two audio inputs as 32-bit
// float WAV. It starts playing at the first cycle after both sides are
// connected, so the events keep the offsets inside the server's blocks that
// an offline render with the same block size gives them.

#include "EventSchedule.h"
#include "MidiFile.h"
#include "WavWriter.h"

#include <jack/jack.h>
#include <jack/midiport.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

struct Player {
    jack_port_t* midiOut = nullptr;
    jack_port_t* in[2] = {nullptr, nullptr};
    std::vector<render::TimedMessage> messages;
    std::vector<float> recorded; // interleaved, preallocated
    std::size_t next = 0;
    std::int64_t position = -1; // frames played, -1 before the start
    std::int64_t total = 0;
    std::atomic<bool> connected{false};
    std::atomic<bool> done{false};
};

int process(jack_nframes_t frames, void* data)
{
    auto& p = *static_cast<Player*>(data);
    void* midi = jack_port_get_buffer(p.midiOut, frames);
    jack_midi_clear_buffer(midi);
    if (p.position < 0) {
        if (!p.connected.load(std::memory_order_acquire))
            return 0;
        p.position = 0;
    }
    if (p.done.load(std::memory_order_relaxed))
        return 0;
    while (p.next < p.messages.size() && p.messages[p.next].frame < p.position + frames) {
        const render::TimedMessage& m = p.messages[p.next++];
        jack_midi_event_write(midi, jack_nframes_t(m.frame - p.position), m.bytes, m.size);
    }
    const auto* left = static_cast<const float*>(jack_port_get_buffer(p.in[0], frames));
    const auto* right = static_cast<const float*>(jack_port_get_buffer(p.in[1], frames));
    for (jack_nframes_t i = 0; i < frames && p.position + i < p.total; ++i) {
        p.recorded[std::size_t(p.position + i) * 2] = left[i];
        p.recorded[std::size_t(p.position + i) * 2 + 1] = right[i];
    }
    p.position += frames;
    if (p.position >= p.total)
        p.done.store(true, std::memory_order_release);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: jack-play-record MIDI_FILE OUT.wav SECONDS\n");
        return 2;
    }
    jack_client_t* client = jack_client_open("player", JackNoStartServer, nullptr);
    if (client == nullptr) {
        std::fprintf(stderr, "no JACK server\n");
        return 1;
    }
    const double rate = jack_get_sample_rate(client);
    Player player;
    try {
        render::EventSchedule schedule(render::readMidiFile(argv[1]), rate);
        player.messages = schedule.messages();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    player.total = std::int64_t(std::atof(argv[3]) * rate);
    player.recorded.assign(std::size_t(player.total) * 2, 0.0f);
    player.midiOut = jack_port_register(client, "midi_out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    player.in[0] = jack_port_register(client, "in_left", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    player.in[1] = jack_port_register(client, "in_right", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    jack_set_process_callback(client, process, &player);
    if (jack_activate(client) != 0)
        return 1;
    std::printf("block %u frames at %.0f Hz\n", jack_get_buffer_size(client), rate);
    std::fflush(stdout);
    // The test connects the ports; playing starts once all three are.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!(jack_port_connected(player.midiOut) && jack_port_connected(player.in[0]) &&
             jack_port_connected(player.in[1]))) {
        if (std::chrono::steady_clock::now() > deadline) {
            std::fprintf(stderr, "the ports were not connected\n");
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    player.connected.store(true, std::memory_order_release);
    while (!player.done.load(std::memory_order_acquire)) {
        if (std::chrono::steady_clock::now() > deadline + std::chrono::seconds(60)) {
            std::fprintf(stderr, "the server stopped running\n");
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    jack_deactivate(client);
    jack_client_close(client);
    render::WavWriter wav(argv[2], int(rate), 2, render::SampleFormat::Float32);
    wav.write(player.recorded.data(), player.total);
    wav.close();
    return 0;
}
