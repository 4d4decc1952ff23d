// version-report: loads each built face the way its hosts do and prints the
// version it reports, one "face version" line each, for the release checks
// to compare with each other and with the packages.
//   version-report VST2.so PLUGIN.clap BUNDLE.vst3 BUNDLE.lv2

#include "editor/CreditLines.h"
#include "vst2/Vst2Abi.h"

#include <clap/entry.h>
#include <clap/plugin-factory.h>
#include <travesty/factory.h>

#include <dlfcn.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

namespace {

struct Library {
    explicit Library(const std::string& path) : handle(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL))
    {
        if (handle == nullptr)
            throw std::runtime_error(dlerror());
    }
    ~Library() { dlclose(handle); }
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

    template <class T> T symbol(const char* name) const
    {
        void* found = dlsym(handle, name);
        if (found == nullptr)
            throw std::runtime_error(std::string("no symbol ") + name);
        return reinterpret_cast<T>(found);
    }
    void* handle;
};

vst::VstIntPtr answerVersionOnly(vst::AEffect*, vst::VstInt32 opcode, vst::VstInt32, vst::VstIntPtr, void*, float)
{
    return opcode == vst::audioMasterVersion ? vst::kVstVersion : 0;
}

// The SDK examples' packing: 1000 for 1.0.0, one digit each below it.
std::string vst2Version(const std::string& path)
{
    Library library(path);
    auto* effect = library.symbol<vst::AEffect* (*)(vst::HostCallback)>("VSTPluginMain")(&answerVersionOnly);
    if (effect == nullptr)
        throw std::runtime_error("VSTPluginMain gave no plug-in");
    const auto packed = effect->dispatcher(effect, vst::effGetVendorVersion, 0, 0, nullptr, 0.0f);
    effect->dispatcher(effect, vst::effClose, 0, 0, nullptr, 0.0f);
    return std::to_string(packed / 1000) + "." + std::to_string(packed / 100 % 10) + "." +
           std::to_string(packed / 10 % 10);
}

std::string clapVersion(const std::string& path)
{
    Library library(path);
    const auto* entry = library.symbol<const clap_plugin_entry_t*>("clap_entry");
    if (!entry->init(path.c_str()))
        throw std::runtime_error("clap_entry.init failed");
    const auto* factory = static_cast<const clap_plugin_factory_t*>(entry->get_factory(CLAP_PLUGIN_FACTORY_ID));
    const std::string version = factory->get_plugin_descriptor(factory, 0)->version;
    entry->deinit();
    return version;
}

std::string vst3Version(const std::string& bundle)
{
    Library library(bundle + "/Contents/x86_64-linux/Kestu.so");
    if (!library.symbol<bool (*)(void*)>("ModuleEntry")(library.handle))
        throw std::runtime_error("ModuleEntry failed");
    auto** factory = library.symbol<v3_plugin_factory_2** (*)()>("GetPluginFactory")();
    auto** unknown = reinterpret_cast<v3_funknown**>(factory);
    v3_plugin_factory_2** second = nullptr;
    if ((*unknown)->query_interface(factory, v3_plugin_factory_2_iid, reinterpret_cast<void**>(&second)) != V3_OK)
        throw std::runtime_error("no IPluginFactory2");
    // The second factory's vtable follows the first's.
    struct Factory2 {
        v3_funknown unknown;
        v3_plugin_factory first;
        v3_plugin_factory_2 second;
    };
    v3_class_info_2 info{};
    reinterpret_cast<Factory2*>(*second)->second.get_class_info_2(second, 0, &info);
    reinterpret_cast<v3_funknown*>(*second)->unref(second);
    (*unknown)->unref(factory);
    library.symbol<bool (*)()>("ModuleExit")();
    return info.version;
}

// LV2 keeps the major version in the plug-in's URI; the Turtle holds the
// minor and micro version, printed as "minor.micro".
std::string lv2Version(const std::string& bundle)
{
    std::ifstream in(bundle + "/Kestu.ttl");
    std::stringstream text;
    text << in.rdbuf();
    const std::string turtle = text.str();
    std::smatch minor, micro;
    const std::regex minorPattern("lv2:minorVersion ([0-9]+)"), microPattern("lv2:microVersion ([0-9]+)");
    if (!std::regex_search(turtle, minor, minorPattern) || !std::regex_search(turtle, micro, microPattern))
        throw std::runtime_error("no lv2:minorVersion and lv2:microVersion in " + bundle + "/Kestu.ttl");
    return minor[1].str() + "." + micro[1].str();
}

std::string editorVersion()
{
    const std::string line = credits::creditLines().front();
    const std::string prefix = "Version ";
    return line.rfind(prefix, 0) == 0 ? line.substr(prefix.size()) : "(splash line: " + line + ")";
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fputs("usage: version-report VST2.so PLUGIN.clap BUNDLE.vst3 BUNDLE.lv2\n", stderr);
        return 2;
    }
    try {
        std::printf("vst2 %s\n", vst2Version(argv[1]).c_str());
        std::printf("clap %s\n", clapVersion(argv[2]).c_str());
        std::printf("vst3 %s\n", vst3Version(argv[3]).c_str());
        std::printf("lv2 %s\n", lv2Version(argv[4]).c_str());
        std::printf("editor %s\n", editorVersion().c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "version-report: %s\n", e.what());
        return 1;
    }
    return 0;
}
