#pragma once

// What the LV2 tests share: Kestu.lv2 through kestu-render's lilv host, the
// VST 2.x Kestu.so beside it, the same MIDI and blocks for both, and the
// plug-in's state interface called directly where a host's path hides it.

#include "Lv2Host.h"
#include "Vst2Host.h"
#include "VstEventList.h"
#include "vst2/Vst2Abi.h"

#include <lv2/state/state.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <dlfcn.h>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace lv2test {

struct TimedMessage {
    int frame;
    std::uint8_t bytes[3];
    int size;
};
using Midi = std::vector<TimedMessage>;

inline std::unique_ptr<render::Lv2Host> openLv2(double rate = 44100.0, int block = 512)
{
    return std::make_unique<render::Lv2Host>(KESTU_LV2_BUNDLE, rate, block);
}

// Kestu.so as kestu-render drives it, without idle calls, which is what an
// LV2 host gives the synth too: MIDI program changes are taken at once.
using Vst2Plugin = render::Vst2Host;

inline std::unique_ptr<Vst2Plugin> openVst2(double rate = 44100.0, int block = 512)
{
    return std::make_unique<Vst2Plugin>(KESTU_VST2_LIBRARY, rate, block);
}

// The plug-in's state as its host saves it.
inline std::vector<std::uint8_t> chunkOf(render::PluginHost& plugin)
{
    return plugin.saveStateBytes();
}

// Notes across the keyboard at every kind of velocity, legato overlaps, pitch
// bend and the modulation wheel, then all notes off.
inline Midi wideMidi(double rate, double seconds)
{
    Midi midi;
    const int step = int(rate * 0.05);
    int i = 0;
    for (int frame = 0; frame + 2 * step < int(rate * seconds); frame += step, ++i) {
        const auto key = std::uint8_t(24 + (i * 7) % 73);
        const auto velocity = std::uint8_t(1 + (i * 37) % 127);
        midi.push_back({frame, {0x90, key, velocity}, 3});
        // Every third note is held over the next one.
        midi.push_back({frame + (i % 3 == 0 ? step + step / 2 : step * 4 / 5), {0x80, key, 0}, 3});
        if (i % 4 == 1)
            midi.push_back({frame + step / 3, {0xe0, std::uint8_t(i * 13 % 128), std::uint8_t(i * 29 % 128)}, 3});
        if (i % 5 == 2)
            midi.push_back({frame + step / 2, {0xb0, 1, std::uint8_t(i * 11 % 128)}, 3});
    }
    midi.push_back({int(rate * seconds) - step, {0xb0, 123, 0}, 3});
    return midi;
}

// Renders `frames` in blocks of `block`, the MIDI at its frames; both
// channels interleaved.
inline std::vector<float> renderBlocks(render::PluginHost& plugin, Midi midi, int frames, int block)
{
    std::stable_sort(midi.begin(), midi.end(), [](const TimedMessage& a, const TimedMessage& b) {
        return a.frame < b.frame;
    });
    render::VstEventList events(midi.size() + 1);
    std::vector<float> out;
    out.reserve(std::size_t(frames) * 2);
    plugin.start();
    std::size_t next = 0;
    for (int start = 0; start < frames; start += block) {
        events.clear();
        while (next < midi.size() && midi[next].frame < start + block) {
            events.add(midi[next].frame - start, midi[next].bytes, std::size_t(midi[next].size));
            ++next;
        }
        plugin.processEvents(events.list());
        plugin.process(block);
        for (int n = 0; n < block && start + n < frames; ++n) {
            out.push_back(plugin.output(0)[n]);
            out.push_back(plugin.output(1)[n]);
        }
    }
    plugin.stop();
    return out;
}

// How two renders differ: samples that are not bit for bit the same.
struct Difference {
    std::size_t count = 0;
    std::size_t first = 0;
    float largest = 0.0f;
    float peak = 0.0f;
};

inline Difference compare(const std::vector<float>& a, const std::vector<float>& b)
{
    Difference d;
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
        d.peak = std::max(d.peak, std::fabs(b[i]));
        if (std::memcmp(&a[i], &b[i], sizeof(float)) != 0) {
            if (d.count++ == 0)
                d.first = i / 2;
            d.largest = std::max(d.largest, std::fabs(a[i] - b[i]));
        }
    }
    d.count += std::max(a.size(), b.size()) - std::min(a.size(), b.size());
    return d;
}

// The plug-in's own state interface, as a host calls it.
class DirectState {
public:
    explicit DirectState(render::Lv2Host& plugin)
        : plugin(plugin),
          state(static_cast<const LV2_State_Interface*>(plugin.extensionData(LV2_STATE__interface)))
    {
    }

    bool present() const { return state != nullptr; }

    // The value the plug-in stores under `key`, with its type's URI.
    std::optional<std::vector<std::uint8_t>> save(const char* key, std::string* type = nullptr)
    {
        Store store{plugin, plugin.map(key), {}, {}, false};
        state->save(plugin.handle(), &Store::put, &store, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, nullptr);
        if (!store.found)
            return std::nullopt;
        if (type != nullptr)
            *type = store.type;
        return store.bytes;
    }

    // Hands the plug-in `value` under `key` with type `type`; no key at all when value is empty.
    LV2_State_Status restore(const char* key, const char* type, const std::optional<std::vector<std::uint8_t>>& value)
    {
        Retrieve retrieve{plugin.map(key), plugin.map(type), value};
        return state->restore(plugin.handle(), &Retrieve::get, &retrieve, 0, nullptr);
    }

private:
    struct Store {
        render::Lv2Host& plugin;
        std::uint32_t key;
        std::vector<std::uint8_t> bytes;
        std::string type;
        bool found;
        static LV2_State_Status put(LV2_State_Handle handle, std::uint32_t key, const void* value, std::size_t size,
                                    std::uint32_t type, std::uint32_t)
        {
            auto* self = static_cast<Store*>(handle);
            if (key == self->key) {
                const auto* bytes = static_cast<const std::uint8_t*>(value);
                self->bytes.assign(bytes, bytes + size);
                self->type = self->plugin.unmap(type) != nullptr ? self->plugin.unmap(type) : "";
                self->found = true;
            }
            return LV2_STATE_SUCCESS;
        }
    };
    struct Retrieve {
        std::uint32_t key;
        std::uint32_t type;
        const std::optional<std::vector<std::uint8_t>>& value;
        static const void* get(LV2_State_Handle handle, std::uint32_t key, std::size_t* size, std::uint32_t* type,
                               std::uint32_t* flags)
        {
            auto* self = static_cast<Retrieve*>(handle);
            if (key != self->key || !self->value)
                return nullptr;
            *size = self->value->size();
            *type = self->type;
            *flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
            return self->value->data();
        }
    };

    render::Lv2Host& plugin;
    const LV2_State_Interface* state;
};

} // namespace lv2test
