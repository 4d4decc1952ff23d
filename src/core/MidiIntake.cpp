#include "core/MidiIntake.h"

#include "core/LearnMap.h"
#include "midilearn/MidiLearnMap.h"
#include "tuning/Tuning.h"

#include <algorithm>

namespace {

// 1/127 to twelve places; the products are stored as floats, so 127 gives exactly 1.0.
constexpr double midiValueScale = 0.007874015748;

float midiValue(int v)
{
    return static_cast<float>(v * midiValueScale);
}

// Centre 8192 maps to just above zero: the two halves use 8192 and 8191 steps.
float bendValueOf(int lsb, int msb)
{
    const int b = msb * 128 + lsb;
    if (b < 8192)
        return static_cast<float>(b * 0.0001220703125 - 1.0);
    return static_cast<float>(b * 0.00012208521548040532 - 1.0);
}

// MIDI learn sets the parameters a controller binds through the listener.
struct LearnedValues {
    MidiIntake::Listener& listener;
    void setParameterAutomated(int index, float value) { listener.learnedValue(index, value); }
};

} // namespace

MidiIntake::MidiIntake(ControlRenderer& controls, ControlEventList& events, const Tuning& tuning,
                       Listener& listener)
    : controls(controls), controlEvents(events), tuning(tuning), listener(listener)
{
    std::fill(std::begin(pendingControllerValues), std::end(pendingControllerValues), -1.0f);
}

void MidiIntake::beginStretch()
{
    // The last stretch's control events stay until here, for tests to read;
    // clearing keeps their storage.
    controlEvents.clear();
    previousOffset = -1;
}

void MidiIntake::take(std::int32_t deltaFrames, const std::uint8_t (&bytes)[3])
{
    const std::int32_t offset = std::max(deltaFrames, previousOffset);
    previousOffset = offset;

    const int status = bytes[0];
    if (status < 0x80)
        return;
    const int kind = status & 0xF0;
    const int channel = status & 0x0F;
    const int n = bytes[1] & 0x7F;
    const int v = bytes[2] & 0x7F;

    ControlEvent control;
    control.deltaFrames = offset;
    control.channel = channel;
    using Gate = ControlEvent::Gate;

    switch (kind) {
    case 0x90:
        control.kind = ControlEvent::Kind::noteOn;
        if (v > 0) {
            // A key the tuning leaves out plays nothing, and is not held.
            if (!tuning.plays(n, channel))
                break;
            noteStack.push(n);
            controls.idleCounter = 0;
            controls.idleCounting = 0;
            control.key = n;
            control.pitch = listener.tunedPitch(n, channel);
            control.velocity = midiValue(v);
            control.gate = Gate::started;
            controlEvents.append(control);
            break;
        }
        [[fallthrough]];
    case 0x80: {
        // The release of a key that never sounded changes nothing.
        if (!noteStack.isHeld(n) && !tuning.plays(n, channel))
            break;
        if (kind == 0x80)
            control.kind = ControlEvent::Kind::noteOff;
        // The top key leaving starts the key below it; any other only holds.
        const Gate below = n == noteStack.top ? Gate::started : Gate::held;
        control.velocity = controls.latchedVelocity;
        noteStack.remove(n);
        controls.idleCounter = 0;
        if (noteStack.top != 0) {
            control.key = noteStack.top;
            control.gate = below;
            controls.idleCounting = 0;
        } else {
            control.key = noteStack.lastReleased;
            control.gate = Gate::closed;
            controls.idleCounting = 1;
        }
        control.pitch = listener.tunedPitch(control.key, channel);
        controlEvents.append(control);
        break;
    }
    case 0xB0:
        // Binding first, so this very message's value reaches the parameter
        // it binds when the stretch's controllers are dispatched.
        midiLearnMap.learnController(n);
        pendingControllerValues[n] = midiValue(v);
        controllerMoved = true;
        if (n == 1) {
            control.kind = ControlEvent::Kind::wheel;
            control.wheel = midiValue(v);
            controlEvents.append(control);
        } else if (n == 120 || n == 123) {
            noteStack.clear();
            controls.idleCounter = 0;
            controls.idleCounting = 1;
            controls.gateLevel = 0.0f;
            control.kind = ControlEvent::Kind::allNotesOff;
            controlEvents.append(control);
        }
        break;
    case 0xC0:
        listener.midiProgramChange(n);
        break;
    case 0xE0:
        control.kind = ControlEvent::Kind::bend;
        control.bend = bendValueOf(n, v);
        controlEvents.append(control);
        break;
    default:
        break; // aftertouch, channel pressure and system messages are not used
    }
}

// Most stretches move no controller, and small blocks pay for the scan on
// every call.
void MidiIntake::endStretch()
{
    if (!controllerMoved)
        return;
    controllerMoved = false;
    LearnedValues target{listener};
    for (int c = 0; c < 120; ++c) {
        if (pendingControllerValues[c] != -1.0f) {
            midiLearnMap.dispatchController(target, c, pendingControllerValues[c]);
            pendingControllerValues[c] = -1.0f;
        }
    }
}
