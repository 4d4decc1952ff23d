// The library's entry points. Current hosts look up VSTPluginMain; older ones
// and the original platform call the symbol named "main", which C++ cannot
// declare directly with this signature, hence the assembler name.

#include "plugin/EditorFactory.h"
#include "plugin/kestu.h"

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
    try {
        attachEditor(*plugin);
    } catch (...) {
        // Without an editor the host shows its own controls; the synth still plays.
    }
    return plugin->getAeffect();
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) vst::AEffect* VSTPluginMain(vst::HostCallback audioMaster)
{
    return createPlugin(audioMaster);
}

__attribute__((visibility("default"))) vst::AEffect* vstMainEntry(vst::HostCallback audioMaster) __asm__("main");
vst::AEffect* vstMainEntry(vst::HostCallback audioMaster)
{
    return createPlugin(audioMaster);
}

} // extern "C"
