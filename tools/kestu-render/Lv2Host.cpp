#include "Lv2Host.h"

#include "StderrCapture.h"

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/atom/util.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/midi/midi.h>
#include <lv2/options/options.h>
#include <lv2/parameters/parameters.h>
#include <lv2/presets/presets.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <sys/stat.h>
#include <vector>

namespace render {

namespace {

std::string bracketed(const std::string& reason) { return reason.empty() ? "" : " (" + reason + ")"; }

constexpr std::size_t kSequenceBytes = 1 << 16;

struct Node {
    LilvNode* node;
    explicit Node(LilvNode* n) : node(n) {}
    ~Node() { lilv_node_free(node); }
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;
};

int midiMessageLength(std::uint8_t status)
{
    const std::uint8_t kind = status & 0xf0;
    return kind == 0xc0 || kind == 0xd0 ? 2 : 3;
}

} // namespace

struct Lv2Host::Lilv {
    // URIDs in both directions; a host's map lives as long as its instances.
    std::map<std::string, LV2_URID> ids;
    std::vector<std::string> uris{""};
    LV2_URID_Map mapFeature{this, [](LV2_URID_Map_Handle h, const char* uri) {
                                return static_cast<Lilv*>(h)->idOf(uri);
                            }};
    LV2_URID_Unmap unmapFeature{this, [](LV2_URID_Unmap_Handle h, LV2_URID id) {
                                    return static_cast<Lilv*>(h)->uriOf(id);
                                }};

    LilvWorld* world = nullptr;
    const LilvPlugin* plugin = nullptr;
    LilvInstance* instance = nullptr;
    bool running = false;
    int blockSize = 0;

    float sampleRate = 0.0f;
    std::int32_t minBlock = 0;
    std::int32_t maxBlock = 0;
    std::int32_t sequenceSize = static_cast<std::int32_t>(kSequenceBytes);
    std::vector<LV2_Options_Option> options;
    LV2_Feature mapEntry{LV2_URID__map, &mapFeature};
    LV2_Feature unmapEntry{LV2_URID__unmap, &unmapFeature};
    LV2_Feature optionsEntry{LV2_OPTIONS__options, nullptr};
    LV2_Feature boundedEntry{LV2_BUF_SIZE__boundedBlockLength, nullptr};
    const LV2_Feature* features[5] = {&mapEntry, &unmapEntry, &optionsEntry, &boundedEntry, nullptr};

    struct Control {
        std::uint32_t port;
        std::string symbol;
        float value;
    };
    std::vector<Control> controls; // control inputs, in port order
    std::vector<float> otherControls;
    std::vector<std::vector<float>> audioOut;
    std::vector<std::vector<float>> spareBuffers;
    std::vector<std::vector<std::uint64_t>> atomIn;
    std::vector<std::vector<std::uint64_t>> atomOut;
    std::vector<LilvNode*> presets;

    LV2_URID idOf(const char* uri)
    {
        auto found = ids.find(uri);
        if (found != ids.end())
            return found->second;
        uris.emplace_back(uri);
        const auto id = static_cast<LV2_URID>(uris.size() - 1);
        ids.emplace(uri, id);
        return id;
    }
    const char* uriOf(LV2_URID id) const { return id < uris.size() && id > 0 ? uris[id].c_str() : nullptr; }

    int midiInput = -1;

    LV2_Atom_Sequence* midiSequence()
    {
        return midiInput < 0 ? nullptr : reinterpret_cast<LV2_Atom_Sequence*>(atomIn[std::size_t(midiInput)].data());
    }

    void clearMidi()
    {
        for (auto& buffer : atomIn) {
            auto* sequence = reinterpret_cast<LV2_Atom_Sequence*>(buffer.data());
            sequence->atom.size = sizeof(LV2_Atom_Sequence_Body);
            sequence->atom.type = idOf(LV2_ATOM__Sequence);
            sequence->body.unit = 0;
            sequence->body.pad = 0;
        }
    }

    static void setPortValue(const char* symbol, void* self, const void* value, std::uint32_t size,
                             std::uint32_t type)
    {
        auto* lilv = static_cast<Lilv*>(self);
        if (size != sizeof(float) || value == nullptr)
            return;
        for (Control& control : lilv->controls)
            if (control.symbol == symbol) {
                if (type == lilv->idOf(LV2_ATOM__Float))
                    control.value = *static_cast<const float*>(value);
                else if (type == lilv->idOf(LV2_ATOM__Int))
                    control.value = float(*static_cast<const std::int32_t*>(value));
            }
    }

    static const void* portValue(const char* symbol, void* self, std::uint32_t* size, std::uint32_t* type)
    {
        auto* lilv = static_cast<Lilv*>(self);
        for (Control& control : lilv->controls)
            if (control.symbol == symbol) {
                *size = sizeof(float);
                *type = lilv->idOf(LV2_ATOM__Float);
                return &control.value;
            }
        *size = 0;
        *type = 0;
        return nullptr;
    }

    ~Lilv()
    {
        if (instance != nullptr) {
            if (running)
                lilv_instance_deactivate(instance);
            lilv_instance_free(instance);
        }
        for (LilvNode* preset : presets)
            lilv_node_free(preset);
        if (world != nullptr)
            lilv_world_free(world);
    }
};

Lv2Host::Lv2Host(const std::string& bundlePath, double sampleRate, int blockSize) : lilv(std::make_unique<Lilv>())
{
    struct stat info{};
    if (stat(bundlePath.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        throw HostError("LV2 bundle " + bundlePath + " is not a folder");
    char* absolute = realpath(bundlePath.c_str(), nullptr);
    std::string folder = absolute != nullptr ? absolute : bundlePath;
    std::free(absolute);
    if (folder.back() != '/')
        folder += '/';

    Lilv& l = *lilv;
    l.blockSize = blockSize;
    l.world = lilv_world_new();
    // The core vocabularies say which ports are audio, control and atom ports.
    lilv_world_load_specifications(l.world);
    lilv_world_load_plugin_classes(l.world);
    Node bundle(lilv_new_file_uri(l.world, nullptr, folder.c_str()));
    {
        StderrCapture loading;
        lilv_world_load_bundle(l.world, bundle.node);
        const LilvPlugins* plugins = lilv_world_get_all_plugins(l.world);
        for (LilvIter* i = lilv_plugins_begin(plugins); !lilv_plugins_is_end(plugins, i);
             i = lilv_plugins_next(plugins, i)) {
            const LilvPlugin* candidate = lilv_plugins_get(plugins, i);
            if (lilv_node_equals(lilv_plugin_get_bundle_uri(candidate), bundle.node)) {
                l.plugin = candidate;
                break;
            }
        }
        if (l.plugin == nullptr)
            throw HostError(bundlePath + " holds no LV2 plug-in" + bracketed(firstReason(loading.take())));
    }

    l.sampleRate = float(sampleRate);
    l.minBlock = 1;
    l.maxBlock = blockSize;
    const auto option = [&l](const char* key, const char* type, const void* value, std::uint32_t size) {
        l.options.push_back({LV2_OPTIONS_INSTANCE, 0, l.idOf(key), size, l.idOf(type), value});
    };
    option(LV2_PARAMETERS__sampleRate, LV2_ATOM__Float, &l.sampleRate, sizeof(float));
    option(LV2_BUF_SIZE__minBlockLength, LV2_ATOM__Int, &l.minBlock, sizeof(std::int32_t));
    option(LV2_BUF_SIZE__maxBlockLength, LV2_ATOM__Int, &l.maxBlock, sizeof(std::int32_t));
    option(LV2_BUF_SIZE__nominalBlockLength, LV2_ATOM__Int, &l.maxBlock, sizeof(std::int32_t));
    option(LV2_BUF_SIZE__sequenceSize, LV2_ATOM__Int, &l.sequenceSize, sizeof(std::int32_t));
    l.options.push_back({LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr});
    l.optionsEntry.data = l.options.data();

    // Every required feature must be one this host offers.
    LilvNodes* required = lilv_plugin_get_required_features(l.plugin);
    std::string missing;
    LILV_FOREACH (nodes, i, required) {
        const char* feature = lilv_node_as_uri(lilv_nodes_get(required, i));
        bool offered = false;
        for (const LV2_Feature* f : l.features)
            offered = offered || (f != nullptr && std::strcmp(f->URI, feature) == 0);
        if (!offered)
            missing += std::string(missing.empty() ? "" : ", ") + feature;
    }
    lilv_nodes_free(required);
    if (!missing.empty())
        throw HostError(bundlePath + " needs features this host lacks: " + missing);

    {
        StderrCapture instantiating;
        l.instance = lilv_plugin_instantiate(l.plugin, sampleRate, l.features);
        if (l.instance == nullptr)
            throw HostError("the LV2 plug-in in " + bundlePath + " could not be instantiated" +
                            bracketed(firstReason(instantiating.take())));
    }

    Node audioClass(lilv_new_uri(l.world, LV2_CORE__AudioPort));
    Node controlClass(lilv_new_uri(l.world, LV2_CORE__ControlPort));
    Node atomClass(lilv_new_uri(l.world, LV2_ATOM__AtomPort));
    Node inputClass(lilv_new_uri(l.world, LV2_CORE__InputPort));
    Node midiEvent(lilv_new_uri(l.world, LV2_MIDI__MidiEvent));
    const std::uint32_t ports = lilv_plugin_get_num_ports(l.plugin);
    std::vector<float> defaults(ports, 0.0f);
    lilv_plugin_get_port_ranges_float(l.plugin, nullptr, nullptr, defaults.data());
    // Buffers are sized first and connected after, so no vector moves under a port.
    std::vector<std::pair<int, std::size_t>> where(ports);
    for (std::uint32_t p = 0; p < ports; ++p) {
        const LilvPort* port = lilv_plugin_get_port_by_index(l.plugin, p);
        const bool input = lilv_port_is_a(l.plugin, port, inputClass.node);
        if (lilv_port_is_a(l.plugin, port, controlClass.node)) {
            if (input) {
                const char* symbol = lilv_node_as_string(lilv_port_get_symbol(l.plugin, port));
                where[p] = {0, l.controls.size()};
                l.controls.push_back({p, symbol, defaults[p]});
            } else {
                where[p] = {1, l.otherControls.size()};
                l.otherControls.push_back(0.0f);
            }
        } else if (lilv_port_is_a(l.plugin, port, audioClass.node) && !input) {
            where[p] = {2, l.audioOut.size()};
            l.audioOut.emplace_back(std::size_t(blockSize), 0.0f);
        } else if (lilv_port_is_a(l.plugin, port, atomClass.node)) {
            // The notes go to the first atom input that takes MIDI.
            auto& list = input ? l.atomIn : l.atomOut;
            const bool midi = input && lilv_port_supports_event(l.plugin, port, midiEvent.node);
            where[p] = {input ? 3 : 4, list.size()};
            list.emplace_back(kSequenceBytes / sizeof(std::uint64_t), 0);
            if (midi && l.midiInput < 0)
                l.midiInput = int(where[p].second);
        } else {
            where[p] = {5, l.spareBuffers.size()};
            l.spareBuffers.emplace_back(std::size_t(blockSize), 0.0f);
        }
    }
    for (std::uint32_t p = 0; p < ports; ++p) {
        void* data = nullptr;
        switch (where[p].first) {
        case 0: data = &l.controls[where[p].second].value; break;
        case 1: data = &l.otherControls[where[p].second]; break;
        case 2: data = l.audioOut[where[p].second].data(); break;
        case 3: data = l.atomIn[where[p].second].data(); break;
        case 4: data = l.atomOut[where[p].second].data(); break;
        default: data = l.spareBuffers[where[p].second].data(); break;
        }
        lilv_instance_connect_port(l.instance, p, data);
    }
    if (l.audioOut.empty())
        throw HostError(bundlePath + ": the plug-in has no audio outputs");
    l.clearMidi();

    Node presetClass(lilv_new_uri(l.world, LV2_PRESETS__Preset));
    LilvNodes* related = lilv_plugin_get_related(l.plugin, presetClass.node);
    LILV_FOREACH (nodes, i, related)
        l.presets.push_back(lilv_node_duplicate(lilv_nodes_get(related, i)));
    lilv_nodes_free(related);
    std::sort(l.presets.begin(), l.presets.end(), [](const LilvNode* a, const LilvNode* b) {
        return std::strcmp(lilv_node_as_uri(a), lilv_node_as_uri(b)) < 0;
    });
    for (LilvNode* preset : l.presets)
        lilv_world_load_resource(l.world, preset);
}

Lv2Host::~Lv2Host() = default;

int Lv2Host::numPrograms() const { return int(lilv->presets.size()); }
int Lv2Host::numParams() const { return int(lilv->controls.size()); }
int Lv2Host::numOutputs() const { return int(lilv->audioOut.size()); }

void Lv2Host::setProgram(int program)
{
    if (program < 0 || program >= numPrograms())
        return;
    LilvState* state = lilv_state_new_from_world(lilv->world, &lilv->mapFeature, lilv->presets[std::size_t(program)]);
    if (state == nullptr)
        throw HostError(std::string("preset ") + lilv_node_as_uri(lilv->presets[std::size_t(program)]) +
                        " cannot be read");
    lilv_state_restore(state, lilv->instance, &Lilv::setPortValue, lilv.get(), 0, lilv->features);
    lilv_state_free(state);
}

void Lv2Host::setParameter(int index, float value)
{
    if (index >= 0 && index < numParams())
        lilv->controls[std::size_t(index)].value = value;
}

void Lv2Host::start()
{
    if (!lilv->running)
        lilv_instance_activate(lilv->instance);
    lilv->running = true;
}

void Lv2Host::stop()
{
    if (lilv->running)
        lilv_instance_deactivate(lilv->instance);
    lilv->running = false;
}

void Lv2Host::processEvents(vst::VstEvents* events)
{
    LV2_Atom_Sequence* sequence = lilv->midiSequence();
    if (sequence == nullptr || events == nullptr)
        return;
    const std::uint32_t midiType = lilv->idOf(LV2_MIDI__MidiEvent);
    for (vst::VstInt32 i = 0; i < events->numEvents; ++i) {
        const vst::VstEvent* event = events->events[i];
        if (event == nullptr || event->type != vst::kVstMidiType)
            continue;
        const auto* midi = reinterpret_cast<const vst::VstMidiEvent*>(event);
        const auto status = static_cast<std::uint8_t>(midi->midiData[0]);
        const std::uint32_t size = std::uint32_t(midiMessageLength(status));
        const std::uint32_t room = std::uint32_t(kSequenceBytes) - sizeof(LV2_Atom) - sequence->atom.size;
        if (sizeof(LV2_Atom_Event) + lv2_atom_pad_size(size) > room)
            break;
        auto* out = reinterpret_cast<LV2_Atom_Event*>(reinterpret_cast<std::uint8_t*>(&sequence->body) +
                                                       sequence->atom.size);
        out->time.frames = std::max<vst::VstInt32>(0, midi->deltaFrames);
        out->body.size = size;
        out->body.type = midiType;
        std::memcpy(out + 1, midi->midiData, size);
        sequence->atom.size += std::uint32_t(sizeof(LV2_Atom_Event) + lv2_atom_pad_size(size));
    }
}

void Lv2Host::process(int frames)
{
    for (auto& buffer : lilv->atomOut) {
        auto* atom = reinterpret_cast<LV2_Atom*>(buffer.data());
        atom->size = std::uint32_t(kSequenceBytes - sizeof(LV2_Atom));
        atom->type = lilv->idOf(LV2_ATOM__Chunk);
    }
    lilv_instance_run(lilv->instance, std::uint32_t(frames));
    lilv->clearMidi();
}

const float* Lv2Host::output(int channel) const { return lilv->audioOut[std::size_t(channel)].data(); }

std::string Lv2Host::saveState()
{
    LilvState* state = lilv_state_new_from_instance(lilv->plugin, lilv->instance, &lilv->mapFeature, nullptr, nullptr,
                                                    nullptr, nullptr, &Lilv::portValue, lilv.get(),
                                                    LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, lilv->features);
    if (state == nullptr)
        return {};
    char* text = lilv_state_to_string(lilv->world, &lilv->mapFeature, &lilv->unmapFeature, state,
                                      "urn:kestu-render:state", nullptr);
    std::string result = text != nullptr ? text : "";
    lilv_free(text);
    lilv_state_free(state);
    return result;
}

bool Lv2Host::restoreState(const std::string& turtle)
{
    LilvState* state = lilv_state_new_from_string(lilv->world, &lilv->mapFeature, turtle.c_str());
    if (state == nullptr)
        return false;
    lilv_state_restore(state, lilv->instance, &Lilv::setPortValue, lilv.get(), 0, lilv->features);
    lilv_state_free(state);
    return true;
}

std::string Lv2Host::presetName(int program) const
{
    if (program < 0 || program >= numPrograms())
        return {};
    Node label(lilv_new_uri(lilv->world, "http://www.w3.org/2000/01/rdf-schema#label"));
    LilvNode* name = lilv_world_get(lilv->world, lilv->presets[std::size_t(program)], label.node, nullptr);
    std::string result = name != nullptr ? lilv_node_as_string(name) : "";
    lilv_node_free(name);
    return result;
}

float Lv2Host::controlValue(int index) const { return lilv->controls.at(std::size_t(index)).value; }
std::string Lv2Host::controlSymbol(int index) const { return lilv->controls.at(std::size_t(index)).symbol; }
void Lv2Host::connectPort(unsigned port, void* data) { lilv_instance_connect_port(lilv->instance, port, data); }
void* Lv2Host::handle() const { return lilv_instance_get_handle(lilv->instance); }
const void* Lv2Host::extensionData(const char* uri) const
{
    return lilv_instance_get_extension_data(lilv->instance, uri);
}
unsigned Lv2Host::map(const char* uri) { return lilv->idOf(uri); }
const char* Lv2Host::unmap(unsigned urid) const { return lilv->uriOf(urid); }


namespace {

// What the plug-in stored: one property is all a chunk state has.
struct StoredState {
    std::uint32_t key = 0;
    std::uint32_t type = 0;
    std::uint32_t flags = 0;
    std::vector<std::uint8_t> value;
    int count = 0;
};

LV2_State_Status storeProperty(LV2_State_Handle handle, std::uint32_t key, const void* value, std::size_t size,
                               std::uint32_t type, std::uint32_t flags)
{
    auto* stored = static_cast<StoredState*>(handle);
    ++stored->count;
    stored->key = key;
    stored->type = type;
    stored->flags = flags;
    const auto* bytes = static_cast<const std::uint8_t*>(value);
    stored->value.assign(bytes, bytes + size);
    return LV2_STATE_SUCCESS;
}

const void* retrieveProperty(LV2_State_Handle handle, std::uint32_t key, std::size_t* size, std::uint32_t* type,
                             std::uint32_t* flags)
{
    auto* stored = static_cast<StoredState*>(handle);
    if (key != stored->key)
        return nullptr;
    *size = stored->value.size();
    *type = stored->type;
    *flags = stored->flags;
    return stored->value.data();
}

} // namespace

std::vector<std::uint8_t> Lv2Host::saveStateBytes()
{
    const auto* state = static_cast<const LV2_State_Interface*>(extensionData(LV2_STATE__interface));
    StoredState stored;
    if (state == nullptr || state->save(handle(), storeProperty, &stored, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE,
                                        lilv->features) != LV2_STATE_SUCCESS || stored.count != 1)
        throw HostError("the plug-in gave no state of one chunk");
    lastStateKey_ = stored.key;
    lastStateType_ = stored.type;
    return stored.value;
}

void Lv2Host::loadStateBytes(const std::vector<std::uint8_t>& bytes)
{
    // The property the plug-in keeps its state under, from a save of its own.
    if (lastStateKey_ == 0)
        saveStateBytes();
    const auto* state = static_cast<const LV2_State_Interface*>(extensionData(LV2_STATE__interface));
    if (state == nullptr)
        throw HostError("the plug-in has no state to restore into");
    StoredState stored;
    stored.key = lastStateKey_;
    stored.type = lastStateType_;
    stored.flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
    stored.value = bytes;
    if (state->restore(handle(), retrieveProperty, &stored, 0, lilv->features) != LV2_STATE_SUCCESS)
        throw HostError("the plug-in refused the state");
    // A plug-in may take the control ports of its next cycle as the state's
    // own (hosts set them with the restore); one empty cycle now, so the
    // settings made after this reach it as changes.
    const bool wasRunning = lilv->running;
    start();
    process(0);
    if (!wasRunning)
        stop();
}

} // namespace render

