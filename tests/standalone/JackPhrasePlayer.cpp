// kestu-jack-player: plays a standard MIDI file into a JACK client's MIDI
// input and records that client's two outputs into a WAV file, frame for
// frame as kestu-render would render the same file offline.
//
//   kestu-jack-player CLIENT INPUT.mid -o OUTPUT.wav [--tail SECONDS]
//                     [--block-at SECONDS FRAMES]
//
// Two clients of its own, a player feeding CLIENT:midi_in and a recorder fed
// by CLIENT:out_left and CLIENT:out_right, so JACK runs player, synth and
// recorder in that order within every cycle. Both count the frames of the
// cycles they run from the cycle the phrase starts in (found by its frame
// time), so an event at frame f of the file reaches the synth at the f-th
// frame it renders from then on, and the recording holds those frames in
// order. Exits with 3 when JACK reported an xrun while it played: the
// recording may then miss a cycle. --block-at asks JACK for another period while playing; across that
// change JACK's frame time may skip a period, which counting ignores.

#include "EventSchedule.h"
#include "MidiFile.h"
#include "WavWriter.h"

#include <jack/jack.h>
#include <jack/midiport.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Shared {
    const render::EventSchedule* schedule = nullptr;
    std::int64_t totalFrames = 0;
    std::atomic<bool> armed{false};
    // The frame time of the cycle the phrase started in, once it has.
    std::atomic<std::int64_t> startFrame{-1};
    // Frames each client has run through since the start.
    std::int64_t played = 0;
    std::int64_t heard = -1;
    std::size_t nextMessage = 0;
    jack_client_t* player = nullptr;
    jack_client_t* recorder = nullptr;
    jack_port_t* midiOut = nullptr;
    jack_port_t* inputs[2] = {};
    std::vector<float> recording; // interleaved, totalFrames * 2
    std::atomic<std::int64_t> recorded{0};
    std::atomic<int> xruns{0};
};

int countXrun(void* arg)
{
    ++static_cast<Shared*>(arg)->xruns;
    return 0;
}

int playCycle(jack_nframes_t frames, void* arg)
{
    auto& shared = *static_cast<Shared*>(arg);
    void* midi = jack_port_get_buffer(shared.midiOut, frames);
    jack_midi_clear_buffer(midi);
    if (!shared.armed.load())
        return 0;
    if (shared.startFrame.load() < 0)
        shared.startFrame.store(jack_last_frame_time(shared.player));
    const std::int64_t blockStart = shared.played;
    shared.played += frames;
    const auto& messages = shared.schedule->messages();
    while (shared.nextMessage < messages.size() && messages[shared.nextMessage].frame < blockStart + frames) {
        const render::TimedMessage& message = messages[shared.nextMessage++];
        const auto offset = static_cast<jack_nframes_t>(std::max<std::int64_t>(0, message.frame - blockStart));
        jack_midi_event_write(midi, offset, message.bytes, message.size);
    }
    return 0;
}

int recordCycle(jack_nframes_t frames, void* arg)
{
    auto& shared = *static_cast<Shared*>(arg);
    const std::int64_t start = shared.startFrame.load();
    if (start < 0)
        return 0;
    // The phrase's first cycle is the one whose frame time the player took.
    if (shared.heard < 0) {
        if (std::int64_t(jack_last_frame_time(shared.recorder)) != start)
            return 0;
        shared.heard = 0;
    }
    const std::int64_t blockStart = shared.heard;
    shared.heard += frames;
    const auto* left = static_cast<const float*>(jack_port_get_buffer(shared.inputs[0], frames));
    const auto* right = static_cast<const float*>(jack_port_get_buffer(shared.inputs[1], frames));
    for (jack_nframes_t i = 0; i < frames; ++i) {
        const std::int64_t frame = blockStart + i;
        if (frame < 0 || frame >= shared.totalFrames)
            continue;
        shared.recording[2 * frame] = left[i];
        shared.recording[2 * frame + 1] = right[i];
    }
    shared.recorded.store(std::min(shared.totalFrames, blockStart + frames));
    return 0;
}

bool connect(jack_client_t* client, const std::string& from, const std::string& to)
{
    const int result = jack_connect(client, from.c_str(), to.c_str());
    if (result != 0 && result != EEXIST) {
        std::fprintf(stderr, "kestu-jack-player: cannot connect %s to %s\n", from.c_str(), to.c_str());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 5 || std::strcmp(argv[3], "-o") != 0) {
        std::fprintf(stderr, "usage: kestu-jack-player CLIENT INPUT.mid -o OUTPUT.wav [--tail S] [--block-at S FRAMES]\n");
        return 2;
    }
    const std::string target = argv[1];
    double tail = 2.0;
    double blockChangeAt = -1.0;
    jack_nframes_t newBlock = 0;
    for (int i = 5; i < argc; ++i) {
        if (std::strcmp(argv[i], "--tail") == 0 && i + 1 < argc)
            tail = std::atof(argv[++i]);
        else if (std::strcmp(argv[i], "--block-at") == 0 && i + 2 < argc) {
            blockChangeAt = std::atof(argv[++i]);
            newBlock = static_cast<jack_nframes_t>(std::atoi(argv[++i]));
        }
    }

    Shared shared;
    shared.player = jack_client_open("kestu-test-player", JackNoStartServer, nullptr);
    shared.recorder = jack_client_open("kestu-test-recorder", JackNoStartServer, nullptr);
    if (shared.player == nullptr || shared.recorder == nullptr) {
        std::fprintf(stderr, "kestu-jack-player: no JACK server\n");
        return 1;
    }
    const double rate = jack_get_sample_rate(shared.player);
    const render::MidiFile file = render::readMidiFile(argv[2]);
    const render::EventSchedule schedule(file, rate);
    shared.schedule = &schedule;
    shared.totalFrames = schedule.endFrame() + std::llround(tail * rate);
    shared.recording.assign(static_cast<std::size_t>(shared.totalFrames) * 2, 0.0f);

    shared.midiOut = jack_port_register(shared.player, "midi_out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    shared.inputs[0] = jack_port_register(shared.recorder, "left", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    shared.inputs[1] = jack_port_register(shared.recorder, "right", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    jack_set_process_callback(shared.player, playCycle, &shared);
    jack_set_process_callback(shared.recorder, recordCycle, &shared);
    jack_set_xrun_callback(shared.player, countXrun, &shared);
    if (jack_activate(shared.player) != 0 || jack_activate(shared.recorder) != 0)
        return 1;
    if (!connect(shared.player, jack_port_name(shared.midiOut), target + ":midi_in") ||
        !connect(shared.recorder, target + ":out_left", jack_port_name(shared.inputs[0])) ||
        !connect(shared.recorder, target + ":out_right", jack_port_name(shared.inputs[1])))
        return 1;
    // The graph takes a cycle or two to settle after new connections.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    shared.armed.store(true);

    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::milliseconds(std::llround(1000.0 * shared.totalFrames / rate) + 20000);
    bool blockChanged = blockChangeAt < 0.0;
    while (shared.recorded.load() < shared.totalFrames) {
        if (std::chrono::steady_clock::now() > deadline) {
            std::fprintf(stderr, "kestu-jack-player: recorded only %lld of %lld frames\n",
                         static_cast<long long>(shared.recorded.load()), static_cast<long long>(shared.totalFrames));
            return 1;
        }
        if (!blockChanged && shared.recorded.load() >= std::llround(blockChangeAt * rate)) {
            blockChanged = true;
            if (jack_set_buffer_size(shared.player, newBlock) != 0)
                std::fprintf(stderr, "kestu-jack-player: JACK refused a period of %u\n", newBlock);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    jack_deactivate(shared.player);
    jack_deactivate(shared.recorder);
    jack_client_close(shared.player);
    jack_client_close(shared.recorder);
    // A late cycle may have left a client out of it: the frames no longer
    // line up, which the caller tells apart from a wrong render.
    if (shared.xruns.load() > 0) {
        std::fprintf(stderr, "kestu-jack-player: %d xruns while playing\n", shared.xruns.load());
        return 3;
    }

    render::WavWriter wav(argv[4], static_cast<int>(rate), 2, render::SampleFormat::Float32);
    wav.write(shared.recording.data(), shared.totalFrames);
    wav.close();
    return 0;
}
