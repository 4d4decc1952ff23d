// The library's entry points. Current hosts look up VSTPluginMain; older ones
// and the original platform call the symbol named "main", which C++ cannot
// declare directly with this signature, hence the assembler name.

#include "plugin/kestu.h"

#include <new>

namespace {

vst::AEffect* createPlugin(vst::HostCallback audioMaster)
{
    if (audioMaster == nullptr)
        return nullptr;
    if (audioMaster(nullptr, vst::audioMasterVersion, 0, 0, nullptr, 0.0f) == 0)
        return nullptr;
    try {
        auto* plugin = new (std::nothrow) kestu(audioMaster);
        return plugin != nullptr ? plugin->getAeffect() : nullptr;
    } catch (...) {
        // Nothing may escape into the host.
        return nullptr;
    }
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
