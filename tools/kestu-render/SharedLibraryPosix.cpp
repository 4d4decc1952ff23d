#include "SharedLibrary.h"

#include <algorithm>
#include <dlfcn.h>

namespace render {

bool SharedLibrary::open(const std::string& path)
{
    close();
    // Without a slash dlopen would search the library path instead of the
    // file the user named.
    const std::string openPath = path.find('/') == std::string::npos ? "./" + path : path;
    handle_ = dlopen(openPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ != nullptr)
        return true;
    const char* text = dlerror();
    error_ = text != nullptr ? text : "unknown error";
    std::replace(error_.begin(), error_.end(), '\n', ' ');
    return false;
}

void* SharedLibrary::symbol(const char* name) const
{
    return handle_ != nullptr ? dlsym(handle_, name) : nullptr;
}

void SharedLibrary::close()
{
    if (handle_ != nullptr)
        dlclose(handle_);
    handle_ = nullptr;
}

} // namespace render
