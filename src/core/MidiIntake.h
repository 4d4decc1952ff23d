#pragma once

#include "core/ControlEvent.h"
#include "core/ControlRenderer.h"
#include "core/NoteStack.h"

class Tuning;

#include <cstdint>

// The MIDI intake: a stretch's MIDI messages, in arrival order, become
// control events for the block driver, note-stack changes and controller
// values. Program changes and the values MIDI learn binds leave through the
// listener. Audio thread, or whichever thread runs the engine.
class MidiIntake {
public:
    class Listener {
    public:
        virtual ~Listener() = default;
        virtual void midiProgramChange(int program) = 0;
        // A learned controller moved its parameter, as a user's edit would.
        virtual void learnedValue(int parameter, float value) = 0;
        // The key's pitch in cents under the tuning (key 0 stays 0).
        virtual float tunedPitch(int key, int channel) const = 0;
    };

    MidiIntake(ControlRenderer& controls, ControlEventList& events, const Tuning& tuning, Listener& listener);

    // A stretch begins: its control events are the intake's from here on.
    void beginStretch();
    // One three-byte message at `deltaFrames` inside the stretch; offsets
    // that go back are held to the last one.
    void take(std::int32_t deltaFrames, const std::uint8_t (&bytes)[3]);
    // Only the last value of each controller in the stretch is applied, once.
    void endStretch();

    NoteStack& heldKeys() { return noteStack; }
    const NoteStack& heldKeys() const { return noteStack; }
    // The controller's value waiting for the stretch's end, -1 for none.
    float pendingValue(int controller) const { return pendingControllerValues[controller]; }
    float (&pendingValues())[128] { return pendingControllerValues; }

private:
    ControlRenderer& controls;
    ControlEventList& controlEvents;
    const Tuning& tuning;
    Listener& listener;
    NoteStack noteStack;
    float pendingControllerValues[128] = {};
    bool controllerMoved = false;
    std::int32_t previousOffset = -1;
};
