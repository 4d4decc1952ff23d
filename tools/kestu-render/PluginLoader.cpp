#include "PluginHost.h"
#include "RenderedPlugin.h"
#ifdef KESTU_RENDER_VST3
#include "Vst3Plugin.h"
#endif

namespace render {

std::unique_ptr<RenderedPlugin> openPlugin(const std::string& path, double sampleRate, int blockSize)
{
#ifdef KESTU_RENDER_VST3
    std::string name = path;
    while (name.size() > 1 && (name.back() == '/' || name.back() == '\\'))
        name.pop_back();
    if (name.size() > 5 && name.compare(name.size() - 5, 5, ".vst3") == 0)
        return std::make_unique<Vst3Plugin>(name, sampleRate, blockSize);
#endif
    return std::make_unique<PluginHost>(path, sampleRate, blockSize);
}

} // namespace render
