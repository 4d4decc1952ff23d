#include "lv2/Lv2Face.h"

#include "lv2/Features.h"
#include "editor/EditorFactory.h"

#include <lv2/atom/util.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

namespace {

using lv2port::feature;

// The synth asks nothing of its block size beyond a buffer length; this one
// holds a host that announces none until it does.
constexpr int unannouncedBlockSize = 1024;

// A host's late echo of an earlier UI write lasts until the UI's newest
// value reaches the port, well within this; a value that stays longer is the
// host's own.
constexpr double echoPatienceSeconds = 0.5;
constexpr std::uint32_t portNotMoved = std::numeric_limits<std::uint32_t>::max();

std::uint32_t bitsOf(float value) { return std::bit_cast<std::uint32_t>(value); }

} // namespace

Lv2Face* Lv2Face::create(double sampleRate, const LV2_Feature* const* features)
{
    const auto* map = static_cast<const LV2_URID_Map*>(feature(features, LV2_URID__map));
    if (map == nullptr)
        return nullptr;
    try {
        auto* instance = new Lv2Face(*map, sampleRate);
        instance->readOptions(features);
        return instance;
    } catch (...) {
        // Nothing may escape into the host.
        return nullptr;
    }
}

Lv2Face::Lv2Face(const LV2_URID_Map& map, double sampleRate) : urids(map), rate(sampleRate)
{
    plugin = std::make_unique<core::Synth>(*this);
    attachEditor(*plugin);
    plugin->setSampleRate(sampleRate);
    plugin->setMaxBlockSize(unannouncedBlockSize);
    for (int i = 0; i < parameters::count; ++i)
        if (lv2port::hasPort(i))
            portValues[lv2port::portOf(i) - lv2port::firstParameter].store(
                plugin->parameter(static_cast<parameters::Id>(i)), std::memory_order_relaxed);
}

Lv2Face::~Lv2Face() = default;

void Lv2Face::readOptions(const LV2_Feature* const* features)
{
    const auto* options = static_cast<const LV2_Options_Option*>(feature(features, LV2_OPTIONS__options));
    int maximum = 0;
    int nominal = 0;
    for (; options != nullptr && options->key != 0; ++options) {
        if (options->context != LV2_OPTIONS_INSTANCE || options->value == nullptr)
            continue;
        if (options->type == urids.atomInt && options->size == sizeof(std::int32_t)) {
            const std::int32_t value = *static_cast<const std::int32_t*>(options->value);
            if (options->key == urids.maxBlockLength)
                maximum = value;
            else if (options->key == urids.nominalBlockLength)
                nominal = value;
        } else if (options->key == urids.sampleRate && options->type == urids.atomFloat &&
                   options->size == sizeof(float)) {
            // The synth keeps its rate when this one is out of its range.
            plugin->setSampleRate(*static_cast<const float*>(options->value));
        }
    }
    // Blocks longer than the announced size are still rendered, in pieces.
    const int announced = nominal > 0 ? nominal : maximum;
    if (announced > 0)
        plugin->setMaxBlockSize(announced);
}

float Lv2Face::lastPortValue(int parameter) const
{
    return lv2port::hasPort(parameter)
               ? portValues[lv2port::portOf(parameter) - lv2port::firstParameter].load(std::memory_order_relaxed)
               : 0.0f;
}

void Lv2Face::expectPortValue(int parameter, float value)
{
    if (!lv2port::hasPort(parameter))
        return;
    if (++expectations == 0)
        expectations = 1;
    const std::uint64_t word = (std::uint64_t{expectations} << 32) | bitsOf(value);
    awaitedValues[lv2port::portOf(parameter) - lv2port::firstParameter].store(word, std::memory_order_release);
}

void Lv2Face::connectPort(std::uint32_t port, void* data)
{
    if (port == lv2port::midiIn)
        midiPort = data;
    else if (port == lv2port::audioLeft)
        outputs[0] = static_cast<float*>(data);
    else if (port == lv2port::audioRight)
        outputs[1] = static_cast<float*>(data);
    else if (port < lv2port::portCount)
        controlPorts[port - lv2port::firstParameter] = static_cast<const float*>(data);
}

void Lv2Face::activate()
{
    plugin->resume();
    plugin->startProcessing();
}

void Lv2Face::deactivate()
{
    plugin->stopProcessing();
    plugin->deactivate();
}

bool Lv2Face::takesPortValue(std::uint32_t slot, float value, bool changed, std::uint32_t frames)
{
    std::uint64_t awaited = awaitedValues[slot].load(std::memory_order_acquire);
    if (awaited == 0)
        return changed;
    if (awaited != awaitedSeen[slot]) {
        awaitedSeen[slot] = awaited;
        framesOffAwaited[slot] = portNotMoved;
    }
    // The UI's value has arrived: the synth plays it already. A newer
    // expectation written meanwhile stays.
    if (bitsOf(value) == static_cast<std::uint32_t>(awaited)) {
        awaitedValues[slot].compare_exchange_strong(awaited, 0, std::memory_order_acq_rel);
        return false;
    }
    if (changed) {
        framesOffAwaited[slot] = 0;
        return false;
    }
    if (framesOffAwaited[slot] == portNotMoved)
        return false;
    framesOffAwaited[slot] += std::min<std::uint32_t>(frames, portNotMoved - 1 - framesOffAwaited[slot]);
    if (framesOffAwaited[slot] < static_cast<std::uint32_t>(echoPatienceSeconds * rate))
        return false;
    // It stayed: the host's own value after all.
    return awaitedValues[slot].compare_exchange_strong(awaited, 0, std::memory_order_acq_rel);
}

void Lv2Face::gatherPortChanges(std::uint32_t frames)
{
    for (std::uint32_t slot = 0; slot < controlPorts.size(); ++slot) {
        const float* port = controlPorts[slot];
        if (port == nullptr)
            continue;
        const float value = *port;
        // Bitwise, so a NaN the host sends is seen once rather than forever.
        const bool changed = bitsOf(value) != bitsOf(portValues[slot].load(std::memory_order_relaxed));
        if (changed)
            portValues[slot].store(value, std::memory_order_relaxed);
        if (takesPortValue(slot, value, changed, frames) && !adoptPortsAsTheyAre)
            events.add(core::Event::parameterValue(
                0, static_cast<parameters::Id>(lv2port::parameterOf(slot + lv2port::firstParameter)), value));
    }
    adoptPortsAsTheyAre = false;
}

void Lv2Face::run(std::uint32_t frames)
{
    events.clear();
    gatherPortChanges(frames);
    // One buffer for both sides still gets the voice once; none gets nothing.
    // For this block only: a port the host leaves unconnected later must not
    // keep the other side's buffer, which the host may have freed since.
    float* const block[2] = {outputs[0] != nullptr ? outputs[0] : outputs[1],
                             outputs[1] != nullptr ? outputs[1] : outputs[0]};
    if (block[0] == nullptr) {
        // Nothing to play into: the ports' values still reach the synth.
        for (std::size_t i = 0; i < events.size(); ++i)
            plugin->setParameter(static_cast<parameters::Id>(events[i].index), events[i].value);
        return;
    }
    gatherMidi(frames);
    plugin->process(events, block, static_cast<int>(frames));
}

void Lv2Face::gatherMidi(std::uint32_t frames)
{
    std::uint32_t stretchStart = 0;
    const auto* sequence = static_cast<const LV2_Atom_Sequence*>(midiPort);
    if (sequence != nullptr && sequence->atom.type == urids.atomSequence &&
        sequence->atom.size >= sizeof(LV2_Atom_Sequence_Body)) {
        // Hosts fill the unit field loosely (Ardour 7 puts a URID of its own
        // there); only beats are something other than frames.
        const bool inFrames = sequence->body.unit != urids.atomBeatTime;
        const auto* end = reinterpret_cast<const std::uint8_t*>(&sequence->body) + sequence->atom.size;
        LV2_ATOM_SEQUENCE_FOREACH(sequence, event)
        {
            // The sequence's size is all a host vouches for: an event that
            // runs past it, by its header or its data, ends the sequence.
            const auto room = static_cast<std::size_t>(end - reinterpret_cast<const std::uint8_t*>(event));
            if (room < sizeof(LV2_Atom_Event) || event->body.size > room - sizeof(LV2_Atom_Event))
                break;
            if (event->body.type != urids.midiEvent)
                continue;
            std::int64_t frame = inFrames ? event->time.frames : 0;
            if (frame < stretchStart)
                frame = stretchStart;
            if (frame >= frames)
                frame = frames > 0 ? frames - 1 : 0;
            stretchStart = static_cast<std::uint32_t>(frame);
            // Channel messages only: system messages and anything longer than
            // three bytes (sysex) mean nothing to the synth.
            const auto* bytes = reinterpret_cast<const std::uint8_t*>(event + 1);
            const std::uint32_t size = event->body.size;
            if (size >= 1 && size <= 3 && bytes[0] >= 0x80 && bytes[0] < 0xf0)
                events.add(core::Event::midiMessage(stretchStart, bytes[0], size > 1 ? bytes[1] : 0,
                                                    size > 2 ? bytes[2] : 0));
        }
    }
}

LV2_State_Status Lv2Face::save(LV2_State_Store_Function store, LV2_State_Handle handle)
{
    const std::vector<unsigned char> chunk = plugin->saveState(core::Synth::Scope::everything);
    if (chunk.empty())
        return LV2_STATE_ERR_UNKNOWN;
    return store(handle, urids.stateChunk, chunk.data(), chunk.size(), urids.atomChunk,
                 LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE);
}

LV2_State_Status Lv2Face::restore(LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle)
{
    // A session's state holds every program; a preset holds one.
    bool isPreset = false;
    std::size_t size = 0;
    std::uint32_t type = 0;
    std::uint32_t flags = 0;
    const void* chunk = retrieve(handle, urids.stateChunk, &size, &type, &flags);
    if (chunk == nullptr) {
        chunk = retrieve(handle, urids.programChunk, &size, &type, &flags);
        isPreset = true;
    }
    if (chunk == nullptr)
        return LV2_STATE_ERR_NO_PROPERTY;
    if (type != urids.atomChunk || size == 0 || size > 0x7fffffff)
        return LV2_STATE_ERR_BAD_TYPE;
    // The synth reads the block in place and keeps nothing of it.
    if (!plugin->loadState(chunk, size,
                           isPreset ? core::Synth::Scope::currentProgram : core::Synth::Scope::everything))
        return LV2_STATE_ERR_UNKNOWN;
    adoptPortsAsTheyAre = true;
    return LV2_STATE_SUCCESS;
}

void Lv2Face::attachUi(EditorLink* ui)
{
    uiThread.store(std::this_thread::get_id(), std::memory_order_relaxed);
    attachedUi.store(ui, std::memory_order_release);
}

void Lv2Face::detachUi()
{
    attachedUi.store(nullptr, std::memory_order_release);
    uiThread.store(std::thread::id{}, std::memory_order_relaxed);
}

EditorLink* Lv2Face::uiHere() const
{
    if (uiThread.load(std::memory_order_relaxed) != std::this_thread::get_id())
        return nullptr;
    return attachedUi.load(std::memory_order_acquire);
}

// The editor's idle compares every value and passes on what moved, so many
// values changed at once need no word of their own; there are no idle calls,
// so a MIDI program change is carried out at once. An LV2 host learns the
// editor's size once, when it opens: a scale picked later takes effect when
// it is opened again, so the synth is never told it may resize.
void Lv2Face::parameterEdited(parameters::Id id, float, core::Thread)
{
    if (EditorLink* ui = uiHere())
        ui->parameterEdited(id);
}

void Lv2Face::gestureBegan(parameters::Id id)
{
    if (EditorLink* ui = uiHere())
        ui->gesture(id, true);
}

void Lv2Face::gestureEnded(parameters::Id id)
{
    if (EditorLink* ui = uiHere())
        ui->gesture(id, false);
}
