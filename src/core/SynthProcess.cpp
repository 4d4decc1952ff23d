// The block driver: the block's events in frame order, cut where a
// parameter changes, each stretch's MIDI taken in and then rendered.

#include "core/Synth.h"

#include "core/DenormalsFlushed.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <thread>

namespace core {

namespace {

// Silence over a stretch of the outputs; either may be null.
void clearOutputs(float* const* outputs, int offset, int n)
{
    if (outputs == nullptr || n <= 0)
        return;
    for (int channel = 0; channel < 2; ++channel)
        if (outputs[channel] != nullptr)
            std::memset(outputs[channel] + offset, 0, sizeof(float) * static_cast<std::size_t>(n));
}

std::uint8_t midiVelocity(float velocity, int lowest)
{
    const double scaled = std::round(static_cast<double>(velocity) * 127.0);
    return static_cast<std::uint8_t>(scaled >= 127.0 ? 127 : (scaled >= lowest ? scaled : lowest));
}

} // namespace

void Synth::process(std::span<const Event> events, float* const* outputs, int frames, Output mode)
{
    const ProcessScope scope(*this);
    frames = std::max(frames, 0);
    const auto end = static_cast<std::uint32_t>(frames);
    stretchFrom = 0;
    beginStretch();
    bool stretchHasMidi = false;
    std::uint32_t from = 0;
    for (const Event& event : events) {
        // A frame at or past the block's end takes effect from the next block.
        const std::uint32_t frame = std::clamp(event.frame, from, end);
        // A choke is the intake's all-notes-off, which acts when the intake
        // reads it: the stretch before it renders first, so the notes before
        // it sound, even those at its own frame.
        const bool splits = event.kind == Event::Kind::parameter || event.kind == Event::Kind::choke;
        if (splits && (frame > from || (stretchHasMidi && event.kind == Event::Kind::choke))) {
            renderStretch(outputs, static_cast<int>(from), static_cast<int>(frame - from), mode);
            from = frame;
            stretchFrom = static_cast<int>(from);
            stretchHasMidi = false;
            beginStretch();
        }
        const auto offset = static_cast<std::int32_t>(frame - from);
        switch (event.kind) {
        case Event::Kind::parameter:
            if (parameters::isHostParameter(event.index))
                setParameter(static_cast<parameters::Id>(event.index), event.value);
            break;
        case Event::Kind::noteOn:
        case Event::Kind::noteOff:
            takeNote(offset, event);
            stretchHasMidi = true;
            break;
        case Event::Kind::midi:
            takeMidi(offset, event.bytes);
            stretchHasMidi = true;
            break;
        case Event::Kind::choke: {
            const std::uint8_t bytes[3] = {0xB0, 123, 0};
            takeMidi(offset, bytes);
            stretchHasMidi = true;
            break;
        }
        case Event::Kind::program: {
            const std::uint8_t bytes[3] = {0xC0, static_cast<std::uint8_t>(std::clamp(event.index, 0, 127)), 0};
            takeMidi(offset, bytes);
            stretchHasMidi = true;
            break;
        }
        }
    }
    // A block of no frames still renders the MIDI it brought, so a note-off
    // there does not hang the note.
    if (end > from || stretchHasMidi)
        renderStretch(outputs, static_cast<int>(from), frames - static_cast<int>(from), mode);
    stretchFrom = 0;
}

void Synth::beginStretch()
{
    // What the other threads handed over comes before this stretch's MIDI.
    engineThread.store(std::this_thread::get_id(), std::memory_order_release);
    drainInbox();
    tuning.beginBlock();
    intake.beginStretch();
}

void Synth::takeMidi(std::int32_t offset, const std::uint8_t (&bytes)[3])
{
    if (!ignoreEvents)
        intake.take(offset, bytes);
}

void Synth::midiProgramChange(int selected)
{
    if (deferProgramChange) {
        deferredProgram.store(selected, std::memory_order_release);
        return;
    }
    selectProgramFromMidi(selected);
    drainInbox();
}

void Synth::learnedValue(int parameter, float value)
{
    editParameter(parameter, value);
}

// A typed note as the MIDI it stands for. A note-on of velocity 0 is a
// note-off, as in MIDI itself; any other velocity plays, at least at 1/127.
void Synth::takeNote(std::int32_t offset, const Event& note)
{
    const bool on = note.kind == Event::Kind::noteOn && note.value > 0.0f;
    const std::uint8_t bytes[3] = {static_cast<std::uint8_t>((on ? 0x90 : 0x80) | note.channel), note.key,
                                   midiVelocity(note.value, on ? 1 : 0)};
    takeMidi(offset, bytes);
}

void Synth::renderStretch(float* const* outputs, int offset, int n, Output mode)
{
    intake.endStretch();
    float* stretch[2] = {outputs != nullptr && outputs[0] != nullptr ? outputs[0] + offset : nullptr,
                         outputs != nullptr && outputs[1] != nullptr ? outputs[1] + offset : nullptr};
    render(stretch, n, mode == Output::add ? Voice::Into::kAdd : Voice::Into::kReplace);
}

// Replacing writes the voice over the outputs where it sounds and clears them
// where it does not, so the host's buffers are never cleared first and read
// back.
void Synth::render(float** outputs, int n, Voice::Into into)
{
    const DenormalsFlushed denormalsFlushed;
    engineThread.store(std::this_thread::get_id(), std::memory_order_release);
    drainInbox();
    tuning.beginBlock();
    // A master's change reaches the sounding note at the block's start when
    // the user chose to follow it while notes are held.
    if (tuning.followsWhileHeld() && controls.noteKey != 0)
        controls.pitchTarget = tunedPitch(controls.noteKey, controls.noteChannel);
    if (!buffers.ready()) {
        if (into == Voice::Into::kReplace)
            clearOutputs(outputs, 0, n);
        return;
    }

    const std::size_t eventCount = controlEvents.size();
    std::size_t firstEvent = 0;
    int offset = 0;
    do {
        // A program change waits for its fade, which may end inside a chunk.
        const bool fading = fadingToProgram;
        int length = std::min(blockSize, n - offset);
        if (fading)
            length = std::min(length, voice.fadeOutRemaining());
        const int chunkEnd = offset + length;
        const bool lastChunk = chunkEnd >= n;
        std::size_t lastEvent = firstEvent;
        while (lastEvent < eventCount &&
               (lastChunk || std::clamp(controlEvents[lastEvent].deltaFrames, 0, n) < chunkEnd))
            ++lastEvent;
        if (fading)
            for (std::size_t e = firstEvent; e < lastEvent; ++e) {
                const ControlEvent& event = controlEvents[e];
                if (event.isNote())
                    noteDuringFade = event;
                else if (event.kind == ControlEvent::Kind::allNotesOff)
                    // A note struck before all-notes-off must not start again
                    // when the fade is over.
                    noteDuringFade = ControlEvent{};
            }
        processChunk(outputs, offset, length, firstEvent, lastEvent, into);
        firstEvent = lastEvent;
        offset = chunkEnd;
        if (fading && (voice.fadeOutRemaining() == 0 || controls.isIdle())) {
            // All notes off later in this stretch was taken in with its MIDI,
            // before the fade ended: it ends the note held back for the fade.
            for (std::size_t e = lastEvent; e < eventCount; ++e)
                if (controlEvents[e].kind == ControlEvent::Kind::allNotesOff)
                    noteDuringFade = ControlEvent{};
            endProgramFade();
            drainInbox();
        }
    } while (offset < n);
}

void Synth::processChunk(float** outputs, int offset, int n, std::size_t firstEvent, std::size_t lastEvent,
                         Voice::Into into)
{
    using namespace parameters;
    const VelocitySettings velocity{engineParams.get(kTriggerMode), engineParams.velocityCurveMode, velocityCurveTable};
    controls.renderControls(controlEvents, firstEvent, lastEvent, n, buffers.control, velocity, offset);
    if (controls.isIdle()) {
        voice.resetEnvelopes();
        // The cutoff smoother takes its resting value while nothing sounds,
        // so a cutoff set between notes is in place when the next one starts,
        // however it was reached. The wheel's smoother runs on in the controls.
        voice.settleSmoothers();
        if (into == Voice::Into::kReplace)
            clearOutputs(outputs, offset, n);
        return;
    }
    Voice::Sources sources;
    for (int i = 0; i < 3; ++i)
        sources.oscillatorOn[i] = engineParams.get(ofOscillator(kOsc1On, i)) == 1.0f;
    sources.noiseOn = engineParams.get(kNoiseOn) == 1.0f;
    sources.retuned = controls.renderedFraction();
    float* left = outputs != nullptr && outputs[0] != nullptr ? outputs[0] + offset : nullptr;
    float* right = outputs != nullptr && outputs[1] != nullptr ? outputs[1] + offset : nullptr;
    voice.render(sources, left, right, n, into);
}

// The faded note is gone; the new program starts from a reset voice. A note
// that began while the old one faded starts again, fresh, on the new program.
void Synth::endProgramFade()
{
    fadingToProgram = false;
    voice.cancelFadeOut();
    applyProgramValues(fadingToValues);
    if (noteDuringFade.pitch != 0.0f && noteDuringFade.gate != ControlEvent::Gate::closed) {
        intake.heldKeys().push(noteDuringFade.key);
        controls.pitchTarget = noteDuringFade.pitch;
        controls.noteKey = noteDuringFade.key;
        controls.noteChannel = noteDuringFade.channel;
        controls.eventVelocity = noteDuringFade.velocity;
        controls.gateLevel = 2.0f;
        controls.idleCounter = 0;
        controls.idleCounting = 0;
    }
    noteDuringFade = ControlEvent{};
}

} // namespace core
