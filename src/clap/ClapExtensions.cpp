// The C tables of the extensions Kestu offers, each entry forwarding to the
// plug-in object. Latency is zero, so there is no latency extension.

#include "clap/ClapExtensions.h"

#include "clap/ClapFace.h"
#include "clap/ParameterMapping.h"

#include <clap/ext/audio-ports.h>
#include <clap/ext/note-ports.h>

#include <cstring>

namespace {

ClapFace* self(const clap_plugin_t* plugin) { return ClapFace::from(plugin); }

void copyName(char* name, const char* text)
{
    std::strncpy(name, text, CLAP_NAME_SIZE - 1);
    name[CLAP_NAME_SIZE - 1] = '\0';
}

// One stereo output, no input.
const clap_plugin_audio_ports_t audioPorts{
    [](const clap_plugin_t*, bool isInput) -> std::uint32_t { return isInput ? 0 : 1; },
    [](const clap_plugin_t*, std::uint32_t index, bool isInput, clap_audio_port_info_t* info) {
        if (isInput || index != 0 || info == nullptr)
            return false;
        *info = {};
        info->id = 0;
        copyName(info->name, "Output");
        info->flags = CLAP_AUDIO_PORT_IS_MAIN;
        info->channel_count = 2;
        info->port_type = CLAP_PORT_STEREO;
        info->in_place_pair = CLAP_INVALID_ID;
        return true;
    },
};

// One input for notes and MIDI; MIDI preferred, since MIDI learn, program
// changes and controllers are MIDI.
const clap_plugin_note_ports_t notePorts{
    [](const clap_plugin_t*, bool isInput) -> std::uint32_t { return isInput ? 1 : 0; },
    [](const clap_plugin_t*, std::uint32_t index, bool isInput, clap_note_port_info_t* info) {
        if (!isInput || index != 0 || info == nullptr)
            return false;
        *info = {};
        info->id = 0;
        info->supported_dialects = CLAP_NOTE_DIALECT_CLAP | CLAP_NOTE_DIALECT_MIDI;
        info->preferred_dialect = CLAP_NOTE_DIALECT_MIDI;
        copyName(info->name, "MIDI In");
        return true;
    },
};

const clap_plugin_params_t params{
    [](const clap_plugin_t*) { return clapparams::count; },
    [](const clap_plugin_t*, std::uint32_t index, clap_param_info_t* info) {
        return info != nullptr && clapparams::describe(index, *info);
    },
    [](const clap_plugin_t* plugin, clap_id id, double* value) {
        return value != nullptr && self(plugin)->parameterValue(id, *value);
    },
    [](const clap_plugin_t*, clap_id id, double value, char* display, std::uint32_t size) {
        return clapparams::toText(id, value, display, size);
    },
    [](const clap_plugin_t*, clap_id id, const char* display, double* value) {
        return value != nullptr && clapparams::fromText(id, display, *value);
    },
    [](const clap_plugin_t* plugin, const clap_input_events_t* in, const clap_output_events_t* out) {
        self(plugin)->flush(in, out);
    },
};

const clap_plugin_state_t state{
    [](const clap_plugin_t* plugin, const clap_ostream_t* stream) { return self(plugin)->save(stream); },
    [](const clap_plugin_t* plugin, const clap_istream_t* stream) { return self(plugin)->load(stream); },
};

const clap_plugin_gui_t gui{
    [](const clap_plugin_t* plugin, const char* api, bool floating) {
        return self(plugin)->guiApiSupported(api, floating);
    },
    [](const clap_plugin_t*, const char** api, bool* floating) {
        if (api == nullptr || floating == nullptr)
            return false;
#ifdef _WIN32
        *api = CLAP_WINDOW_API_WIN32;
#else
        *api = CLAP_WINDOW_API_X11;
#endif
        *floating = false;
        return true;
    },
    [](const clap_plugin_t* plugin, const char* api, bool floating) { return self(plugin)->guiCreate(api, floating); },
    [](const clap_plugin_t* plugin) { self(plugin)->guiDestroy(); },
    [](const clap_plugin_t* plugin, double scale) { return self(plugin)->guiSetScale(scale); },
    [](const clap_plugin_t* plugin, std::uint32_t* width, std::uint32_t* height) {
        return width != nullptr && height != nullptr && self(plugin)->guiSize(*width, *height);
    },
    [](const clap_plugin_t*) { return false; },
    [](const clap_plugin_t*, clap_gui_resize_hints_t*) { return false; },
    // A fixed size: whatever the host proposes, the answer is the editor's own.
    [](const clap_plugin_t* plugin, std::uint32_t* width, std::uint32_t* height) {
        return width != nullptr && height != nullptr && self(plugin)->guiSize(*width, *height);
    },
    [](const clap_plugin_t* plugin, std::uint32_t width, std::uint32_t height) {
        std::uint32_t ownWidth = 0;
        std::uint32_t ownHeight = 0;
        return self(plugin)->guiSize(ownWidth, ownHeight) && width == ownWidth && height == ownHeight;
    },
    [](const clap_plugin_t* plugin, const clap_window_t* window) { return self(plugin)->guiSetParent(window); },
    // Embedded only: there is no floating window to keep above another.
    [](const clap_plugin_t*, const clap_window_t*) { return false; },
    [](const clap_plugin_t*, const char*) {},
    [](const clap_plugin_t* plugin) { return self(plugin)->guiShow(); },
    [](const clap_plugin_t* plugin) { return self(plugin)->guiHide(); },
};

const clap_plugin_timer_support_t timerSupport{
    [](const clap_plugin_t* plugin, clap_id timer) { self(plugin)->onTimer(timer); },
};

} // namespace

const void* clapExtension(const char* id)
{
    if (id == nullptr)
        return nullptr;
    if (std::strcmp(id, CLAP_EXT_AUDIO_PORTS) == 0)
        return &audioPorts;
    if (std::strcmp(id, CLAP_EXT_NOTE_PORTS) == 0)
        return &notePorts;
    if (std::strcmp(id, CLAP_EXT_PARAMS) == 0)
        return &params;
    if (std::strcmp(id, CLAP_EXT_STATE) == 0)
        return &state;
    if (std::strcmp(id, CLAP_EXT_GUI) == 0)
        return &gui;
    if (std::strcmp(id, CLAP_EXT_TIMER_SUPPORT) == 0)
        return &timerSupport;
    return nullptr;
}
