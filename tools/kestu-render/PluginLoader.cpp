#include "PluginHost.h"
#include "RenderedPlugin.h"

namespace render {

std::unique_ptr<RenderedPlugin> openPlugin(const std::string& path, double sampleRate, int blockSize)
{
    return std::make_unique<PluginHost>(path, sampleRate, blockSize);
}

} // namespace render
