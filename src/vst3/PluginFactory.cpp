// The library's VST 3 entry: the factory that describes and makes Kestu,
// and the module entry and exit functions each system's hosts call.

#include "vst3/Vst3Face.h"
#include "vst3/Utf16Text.h"
#include "version/KestuVersion.h"

#include <cstring>

namespace vst3 {

namespace {

// "VST", the VST 2.x id "Vok1" and the lower-case name: the class id a host
// can relate to the VST 2.x plug-in of the same synth.
constexpr v3_tuid kClassId = V3_ID(0x56535456, 0x6F6B316B, 0x65737475, 0x00000000);

constexpr const char* kName = "Kestu";
constexpr const char* kVendor = "Nerovask";
constexpr const char* kVersion = kestu_version::text;
constexpr const char* kCategory = "Audio Module Class";
constexpr const char* kSubCategories = "Instrument|Synth";
constexpr const char* kSdkVersion = "VST 3.7.0";
constexpr std::int32_t kManyInstances = 0x7FFFFFFF;
constexpr std::int32_t kUnicodeFactory = 1 << 4;

v3_result V3_API query(void* self, const v3_tuid iid, void** object)
{
    if (object == nullptr)
        return V3_INVALID_ARG;
    if (sameIid(iid, v3_funknown_iid) || sameIid(iid, v3_plugin_factory_iid) || sameIid(iid, v3_plugin_factory_2_iid)
        || sameIid(iid, v3_plugin_factory_3_iid)) {
        *object = self;
        return V3_OK;
    }
    *object = nullptr;
    return V3_NO_INTERFACE;
}

// The factory is one object for the library's lifetime.
std::uint32_t V3_API ref(void*) { return 1; }
std::uint32_t V3_API unref(void*) { return 1; }

v3_result V3_API factoryInfo(void*, v3_factory_info* info)
{
    if (info == nullptr)
        return V3_INVALID_ARG;
    *info = {};
    copyText(kVendor, info->vendor, sizeof info->vendor);
    info->flags = kUnicodeFactory;
    return V3_OK;
}

std::int32_t V3_API classCount(void*) { return 1; }

// What all three versions of the class record begin with; false for any
// class but the one.
template <class Info>
bool describeClass(std::int32_t index, Info* info)
{
    if (info == nullptr || index != 0)
        return false;
    *info = {};
    std::memcpy(info->class_id, kClassId, sizeof(v3_tuid));
    info->cardinality = kManyInstances;
    copyText(kCategory, info->category, sizeof info->category);
    return true;
}

v3_result V3_API classInfo(void*, std::int32_t index, v3_class_info* info)
{
    if (!describeClass(index, info))
        return V3_INVALID_ARG;
    copyText(kName, info->name, sizeof info->name);
    return V3_OK;
}

v3_result V3_API classInfo2(void*, std::int32_t index, v3_class_info_2* info)
{
    if (!describeClass(index, info))
        return V3_INVALID_ARG;
    copyText(kName, info->name, sizeof info->name);
    copyText(kSubCategories, info->sub_categories, sizeof info->sub_categories);
    copyText(kVendor, info->vendor, sizeof info->vendor);
    copyText(kVersion, info->version, sizeof info->version);
    copyText(kSdkVersion, info->sdk_version, sizeof info->sdk_version);
    return V3_OK;
}

v3_result V3_API classInfoUtf16(void*, std::int32_t index, v3_class_info_3* info)
{
    if (!describeClass(index, info))
        return V3_INVALID_ARG;
    toUtf16(kName, info->name, 64);
    copyText(kSubCategories, info->sub_categories, sizeof info->sub_categories);
    toUtf16(kVendor, info->vendor, 64);
    toUtf16(kVersion, info->version, 64);
    toUtf16(kSdkVersion, info->sdk_version, 64);
    return V3_OK;
}

v3_result V3_API createInstance(void*, const v3_tuid classId, const v3_tuid iid, void** instance)
{
    if (instance == nullptr)
        return V3_INVALID_ARG;
    *instance = nullptr;
    if (classId == nullptr || !sameIid(classId, kClassId))
        return V3_NO_INTERFACE;
    Vst3Face* component = Vst3Face::create();
    if (component == nullptr)
        return V3_NOMEM;
    // The host's reference comes from the query; the one of creation goes.
    const v3_result result = component->queryInterface(iid, instance);
    component->release();
    return result;
}

v3_result V3_API setHostContext(void*, v3_funknown**) { return V3_OK; }

const v3_plugin_factory_cpp factoryVtable = {
    {query, ref, unref},
    {factoryInfo, classCount, classInfo, createInstance},
    {classInfo2},
    {classInfoUtf16, setHostContext},
};

struct Factory {
    const v3_plugin_factory_cpp* vtable;
};
Factory factory{&factoryVtable};

} // namespace

} // namespace vst3

#ifdef _WIN32
#define KESTU_VST3_EXPORT
#else
#define KESTU_VST3_EXPORT __attribute__((visibility("default")))
#endif

extern "C" {

KESTU_VST3_EXPORT v3_plugin_factory** V3_API GetPluginFactory()
{
    return reinterpret_cast<v3_plugin_factory**>(&vst3::factory);
}

// Nothing to set up or tear down: every instance is made by the factory.
#ifdef _WIN32
KESTU_VST3_EXPORT bool InitDll() { return true; }
KESTU_VST3_EXPORT bool ExitDll() { return true; }
#else
KESTU_VST3_EXPORT bool ModuleEntry(void*) { return true; }
KESTU_VST3_EXPORT bool ModuleExit() { return true; }
#endif

} // extern "C"
