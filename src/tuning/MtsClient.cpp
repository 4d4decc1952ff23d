#include "tuning/MtsClient.h"

#include <cmath>
#include <cstdlib>

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace {

#ifdef _WIN32
void* openLibrary(const std::string& path)
{
    if (path.empty())
        return nullptr;
    const int length = MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1, nullptr, 0);
    if (length <= 0)
        return nullptr;
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1, wide.data(), length);
    return reinterpret_cast<void*>(LoadLibraryW(wide.c_str()));
}

void* symbol(void* library, const char* name)
{
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

void closeLibrary(void* library)
{
    FreeLibrary(static_cast<HMODULE>(library));
}

std::string installedPath()
{
    wchar_t folder[MAX_PATH];
    const DWORD length = GetEnvironmentVariableW(L"CommonProgramFiles", folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return {};
    std::wstring path = std::wstring(folder, length) + L"\\MTS-ESP\\LIBMTS.dll";
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, path.c_str(), -1, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0)
        return {};
    std::string utf8(static_cast<std::size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, path.c_str(), -1, utf8.data(), bytes, nullptr, nullptr);
    utf8.resize(static_cast<std::size_t>(bytes - 1));
    return utf8;
}
#else
void* openLibrary(const std::string& path)
{
    return path.empty() ? nullptr : dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
}

void* symbol(void* library, const char* name)
{
    return dlsym(library, name);
}

void closeLibrary(void* library)
{
    dlclose(library);
}

std::string installedPath()
{
    return "/usr/local/lib/libMTS.so";
}
#endif

template <class Function>
Function find(void* library, const char* name)
{
    return reinterpret_cast<Function>(symbol(library, name));
}

} // namespace

std::string MtsClient::libraryPath()
{
    const char* chosen = std::getenv("KESTU_MTS_LIBRARY");
    if (chosen != nullptr && *chosen != '\0')
        return chosen;
    return installedPath();
}

MtsClient::MtsClient()
{
    library = openLibrary(libraryPath());
    if (library == nullptr)
        return;
    const auto registerClient = find<Action>(library, "MTS_RegisterClient");
    deregisterClient = find<Action>(library, "MTS_DeregisterClient");
    hasMasterFunction = find<Query>(library, "MTS_HasMaster");
    shouldFilterNote = find<NoteQuery>(library, "MTS_ShouldFilterNote");
    tuningTable = find<Table>(library, "MTS_GetTuningTable");
    scaleNameFunction = find<Name>(library, "MTS_GetScaleName");
    // A library without what a note asks is of no use: as if none were there.
    if (registerClient == nullptr || deregisterClient == nullptr || hasMasterFunction == nullptr ||
        tuningTable == nullptr) {
        closeLibrary(library);
        library = nullptr;
        return;
    }
    registerClient();
    registered = true;
}

MtsClient::~MtsClient()
{
    if (registered)
        deregisterClient();
    if (library != nullptr)
        closeLibrary(library);
}

bool MtsClient::hasMaster() const
{
    return registered && hasMasterFunction() && tuningTable() != nullptr;
}

double MtsClient::frequency(int key, int channel) const
{
    (void)channel;
    if (!hasMaster() || key < 0 || key > 127)
        return 0.0;
    const double hz = tuningTable()[key];
    return std::isfinite(hz) && hz > 0.0 ? hz : 0.0;
}

bool MtsClient::shouldFilter(int key, int channel) const
{
    if (!hasMaster() || shouldFilterNote == nullptr || key < 0 || key > 127)
        return false;
    return shouldFilterNote(static_cast<char>(key), static_cast<char>(channel));
}

std::string MtsClient::scaleName() const
{
    if (!hasMaster() || scaleNameFunction == nullptr)
        return {};
    const char* name = scaleNameFunction();
    return name != nullptr ? std::string(name) : std::string();
}
