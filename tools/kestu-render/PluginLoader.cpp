#include "Vst2Host.h"
#include "PluginHost.h"
#ifdef KESTU_RENDER_VST3
#include "Vst3Host.h"
#endif

#ifndef _WIN32
#include "Lv2Host.h"
#endif
#ifdef KESTU_RENDER_CLAP
#include "ClapHost.h"
#endif

namespace render {

namespace {

bool endsWith(const std::string& text, const std::string& ending)
{
    return text.size() >= ending.size() && text.compare(text.size() - ending.size(), ending.size(), ending) == 0;
}

} // namespace

std::unique_ptr<PluginHost> openPlugin(const std::string& path, double sampleRate, int blockSize)
{
#ifdef KESTU_RENDER_CLAP
    if (endsWith(path, ".clap"))
        return std::make_unique<ClapHost>(path, sampleRate, blockSize);
#else
    if (endsWith(path, ".clap"))
        throw HostError(path + ": this kestu-render was built without CLAP support");
#endif
    std::string bare = path;
    while (bare.size() > 1 && (bare.back() == '/' || bare.back() == '\\'))
        bare.pop_back();
#ifdef KESTU_RENDER_VST3
    if (bare.size() > 5 && bare.compare(bare.size() - 5, 5, ".vst3") == 0)
        return std::make_unique<Vst3Host>(bare, sampleRate, blockSize);
#endif
    if (bare.size() > 4 && bare.compare(bare.size() - 4, 4, ".lv2") == 0) {
#ifdef _WIN32
        throw HostError(path + ": LV2 bundles are opened on Linux only");
#else
        return std::make_unique<Lv2Host>(bare, sampleRate, blockSize);
#endif
    }
    return std::make_unique<Vst2Host>(path, sampleRate, blockSize);
}

} // namespace render
