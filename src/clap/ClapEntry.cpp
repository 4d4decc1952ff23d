// The library's one export: CLAP's entry, its plug-in factory and Kestu's descriptor.

#include "clap/ClapFace.h"
#include "version/KestuVersion.h"

#include <clap/entry.h>
#include <clap/plugin-factory.h>
#include <clap/plugin-features.h>

#include <cstring>
#include <new>

namespace {

const char* features[] = {CLAP_PLUGIN_FEATURE_INSTRUMENT, CLAP_PLUGIN_FEATURE_SYNTHESIZER,
                          CLAP_PLUGIN_FEATURE_MONO, CLAP_PLUGIN_FEATURE_STEREO, nullptr};

const clap_plugin_t* createPlugin(const clap_plugin_factory_t*, const clap_host_t* host, const char* id)
{
    if (host == nullptr || id == nullptr || std::strcmp(id, kestuDescriptor.id) != 0 ||
        !clap_version_is_compatible(host->clap_version))
        return nullptr;
    try {
        auto* plugin = new (std::nothrow) ClapFace(host);
        return plugin != nullptr ? plugin->clapPlugin() : nullptr;
    } catch (...) {
        return nullptr;
    }
}

const clap_plugin_factory_t factory{
    [](const clap_plugin_factory_t*) -> std::uint32_t { return 1; },
    [](const clap_plugin_factory_t*, std::uint32_t index) {
        return index == 0 ? &kestuDescriptor : nullptr;
    },
    createPlugin,
};

} // namespace

const clap_plugin_descriptor_t kestuDescriptor{
    CLAP_VERSION_INIT,
    "com.nerovask.kestu",
    "Kestu",
    "Nerovask",
    "",
    "",
    "",
    kestu_version::text,
    "A monophonic three-oscillator subtractive synthesizer",
    features,
};

extern "C" {

// Declared with its export attribute by the CLAP header.
const clap_plugin_entry_t clap_entry{
    CLAP_VERSION_INIT,
    [](const char*) { return true; },
    [] {},
    [](const char* id) -> const void* {
        return id != nullptr && std::strcmp(id, CLAP_PLUGIN_FACTORY_ID) == 0 ? &factory : nullptr;
    },
};

} // extern "C"
