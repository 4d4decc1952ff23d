// MIDI intake: the block's MIDI events become control events, note-stack
// changes, program changes and controller values.

#include "plugin/kestu.h"

#include "midilearn/MidiLearnMap.h"

#include <algorithm>
#include <thread>

using namespace vst;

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

} // namespace

// The key's pitch under the tuning. Key 0 keeps 0.0, the pitch that only
// closes the gate; any other key that the tuning puts at exactly 0 cents
// plays a hair above it, so it still sounds (the oscillator holds its
// table's lowest cent either way).
float kestu::tunedPitch(int key, int channel) const
{
    if (key == 0)
        return 0.0f;
    const float pitch = tuning.pitchOf(key, channel);
    return pitch == 0.0f ? 0.001f : pitch;
}

VstInt32 kestu::processEvents(VstEvents* events)
{
    // What the other threads handed over comes before this block's MIDI.
    engineThread.store(std::this_thread::get_id(), std::memory_order_release);
    drainInbox();
    tuning.beginBlock();
    if (ignoreEvents || events == nullptr)
        return 1;

    VstInt32 previousOffset = -1;
    bool controllerMoved = false;
    for (VstInt32 e = 0; e < events->numEvents; ++e) {
        const VstEvent* event = events->events[e];
        if (event == nullptr || event->type != kVstMidiType)
            continue;
        const auto* midi = reinterpret_cast<const VstMidiEvent*>(event);

        const VstInt32 offset = std::max(midi->deltaFrames, previousOffset);
        previousOffset = offset;

        const int status = static_cast<unsigned char>(midi->midiData[0]);
        if (status < 0x80)
            continue;
        const int kind = status & 0xF0;
        const int channel = status & 0x0F;
        const int n = midi->midiData[1] & 0x7F;
        const int v = midi->midiData[2] & 0x7F;

        ControlEvent control;
        control.deltaFrames = offset;
        control.status = kind;
        control.channel = channel;

        switch (kind) {
        case 0x90:
            if (v > 0) {
                // A key the tuning leaves out plays nothing, and is not held.
                if (!tuning.plays(n, channel))
                    break;
                noteStack.push(n);
                controls.idleCounter = 0;
                controls.idleCounting = 0;
                control.key = n;
                control.value1 = tunedPitch(n, channel);
                control.value2 = midiValue(v);
                control.value3 = 2.0f;
                controlEvents.append(control);
                break;
            }
            [[fallthrough]];
        case 0x80: {
            // The release of a key that never sounded changes nothing.
            if (!noteStack.isHeld(n) && !tuning.plays(n, channel))
                break;
            const float marker = n == noteStack.top ? 2.0f : 1.0f;
            control.value2 = controls.latchedVelocity;
            noteStack.remove(n);
            controls.idleCounter = 0;
            if (noteStack.top != 0) {
                control.key = noteStack.top;
                control.value3 = marker;
                controls.idleCounting = 0;
            } else {
                control.key = noteStack.lastReleased;
                control.value3 = 0.0f;
                controls.idleCounting = 1;
            }
            control.value1 = tunedPitch(control.key, channel);
            controlEvents.append(control);
            break;
        }
        case 0xB0:
            // Binding first, so this very message's value reaches the parameter
            // it binds when the block's controllers are dispatched below.
            midiLearnMap.learnController(n);
            pendingControllerValues[n] = midiValue(v);
            controllerMoved = true;
            if (n == 1) {
                control.value1 = 1.0f;
                control.value2 = midiValue(v);
                controlEvents.append(control);
            } else if (n == 120 || n == 123) {
                noteStack.clear();
                controls.idleCounter = 0;
                controls.idleCounting = 1;
                controls.gateLevel = 0.0f;
                // Also at its sample, for a program fade that holds back a
                // note to start again; the control renderer passes it by.
                control.value1 = static_cast<float>(n);
                controlEvents.append(control);
            }
            break;
        case 0xC0:
            if (deferProgramChange)
                deferredProgram.store(n, std::memory_order_release);
            else {
                selectProgramFromMidi(n);
                drainInbox();
            }
            break;
        case 0xE0:
            control.value1 = bendValueOf(n, v);
            controlEvents.append(control);
            break;
        default:
            break; // aftertouch, channel pressure and system messages are not used
        }
    }

    // Only the last value of each controller in the block is applied, once.
    // Most blocks move none, and small blocks pay for the scan on every call.
    for (int c = 0; controllerMoved && c < 120; ++c) {
        if (pendingControllerValues[c] != -1.0f) {
            midiLearnMap.dispatchController(*this, c, pendingControllerValues[c]);
            pendingControllerValues[c] = -1.0f;
        }
    }
    return 1;
}
