// The library's entry points. Current hosts look up VSTPluginMain; older ones
// and the original platform call the symbol named "main", which C++ cannot
// declare directly with this signature: on ELF it gets an assembler name, on
// Windows the module definition (Kestu.def) exports VSTPluginMain as main too.

#include "editor/EditorFactory.h"
#include "vst2/kestu.h"

#include <new>

namespace {

vst::AEffect* createPlugin(vst::HostCallback audioMaster)
{
    if (audioMaster == nullptr)
        return nullptr;
    if (audioMaster(nullptr, vst::audioMasterVersion, 0, 0, nullptr, 0.0f) == 0)
        return nullptr;
    kestu* plugin = nullptr;
    try {
        plugin = new (std::nothrow) kestu(audioMaster);
    } catch (...) {
        // Nothing may escape into the host.
        return nullptr;
    }
    if (plugin == nullptr)
        return nullptr;
    attachEditor(plugin->synth());
    plugin->wrapEditor();
    return plugin->getAeffect();
}

} // namespace

#ifdef _WIN32
#define KESTU_ENTRY_POINT
#else
#define KESTU_ENTRY_POINT __attribute__((visibility("default")))
#endif

extern "C" {

KESTU_ENTRY_POINT vst::AEffect* VST_CALL VSTPluginMain(vst::HostCallback audioMaster)
{
    return createPlugin(audioMaster);
}

#ifndef _WIN32
KESTU_ENTRY_POINT vst::AEffect* vstMainEntry(vst::HostCallback audioMaster) __asm__("main");
vst::AEffect* vstMainEntry(vst::HostCallback audioMaster)
{
    return createPlugin(audioMaster);
}
#endif

} // extern "C"
