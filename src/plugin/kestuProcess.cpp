// The block driver: control buffers from the queued events, then the voice.

#include "plugin/kestu.h"

#include "plugin/DenormalsFlushed.h"

#include <algorithm>
#include <thread>
#include <cstring>

using namespace vst;

namespace {

// Silence over a stretch of the host's outputs; either may be null.
void clearOutputs(float** outputs, int offset, int n)
{
    if (outputs == nullptr || n <= 0)
        return;
    for (int channel = 0; channel < 2; ++channel)
        if (outputs[channel] != nullptr)
            std::memset(outputs[channel] + offset, 0, sizeof(float) * static_cast<std::size_t>(n));
}

} // namespace

void kestu::processReplacing(float**, float** outputs, VstInt32 sampleFrames)
{
    render(outputs, std::max<VstInt32>(sampleFrames, 0), Voice::Into::kReplace);
}

void kestu::process(float**, float** outputs, VstInt32 sampleFrames)
{
    render(outputs, std::max<VstInt32>(sampleFrames, 0), Voice::Into::kAdd);
}

// Replacing writes the voice over the outputs where it sounds and clears them
// where it does not, so the host's buffers are never cleared first and read
// back.
void kestu::render(float** outputs, int n, Voice::Into into)
{
    const DenormalsFlushed denormalsFlushed;
    engineThread.store(std::this_thread::get_id(), std::memory_order_release);
    // A host's sets after its chunk come before it plays (ChunkEcho).
    chunkEcho.disarm();
    drainInbox();
    tuning.beginBlock();
    // A master's change reaches the sounding note at the block's start when
    // the user chose to follow it while notes are held.
    if (tuning.followsWhileHeld() && controls.noteKey != 0)
        controls.pitchTarget = tunedPitch(controls.noteKey, controls.noteChannel);
    if (!buffers.ready()) {
        if (into == Voice::Into::kReplace)
            clearOutputs(outputs, 0, n);
        controlEvents.clear();
        return;
    }

    const std::size_t eventCount = controlEvents.size();
    std::size_t firstEvent = 0;
    int offset = 0;
    do {
        // A program change waits for its fade, which may end inside a chunk.
        const bool fading = fadingToProgram;
        int length = std::min(engineBlockSize, n - offset);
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
                if (event.status == 0x80 || event.status == 0x90)
                    noteDuringFade = event;
                else if (endsAllNotes(event))
                    // A note struck before all-notes-off must not start again
                    // when the fade is over.
                    noteDuringFade = ControlEvent{};
            }
        processChunk(outputs, offset, length, firstEvent, lastEvent, into);
        firstEvent = lastEvent;
        offset = chunkEnd;
        if (fading && (voice.fadeOutRemaining() == 0 || controls.isIdle())) {
            // All notes off later in this block was taken in with its MIDI,
            // before the fade ended: it ends the note held back for the fade.
            for (std::size_t e = lastEvent; e < eventCount; ++e)
                if (endsAllNotes(controlEvents[e]))
                    noteDuringFade = ControlEvent{};
            endProgramFade();
            drainInbox();
        }
    } while (offset < n);

    controlEvents.clear();
}

void kestu::processChunk(float** outputs, int offset, int n, std::size_t firstEvent, std::size_t lastEvent,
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
void kestu::endProgramFade()
{
    fadingToProgram = false;
    voice.cancelFadeOut();
    applyProgramValues(fadingToValues);
    if (noteDuringFade.value1 != 0.0f && noteDuringFade.value3 > 0.0f) {
        noteStack.push(noteDuringFade.key);
        controls.pitchTarget = noteDuringFade.value1;
        controls.noteKey = noteDuringFade.key;
        controls.noteChannel = noteDuringFade.channel;
        controls.eventVelocity = noteDuringFade.value2;
        controls.gateLevel = 2.0f;
        controls.idleCounter = 0;
        controls.idleCounting = 0;
    }
    noteDuringFade = ControlEvent{};
}
