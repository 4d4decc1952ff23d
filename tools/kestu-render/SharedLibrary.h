#pragma once

// A plug-in library loaded from the file the user named: the system's own
// loader behind one small interface, one backend file per system.

#include <string>

namespace render {

class SharedLibrary {
public:
    // Loads exactly that file (no search of the library path); on failure
    // returns false and error() says why in one line.
    bool open(const std::string& path);
    // The exported function of that name, or null.
    void* symbol(const char* name) const;
    void close();
    const std::string& error() const { return error_; }

    SharedLibrary() = default;
    ~SharedLibrary() { close(); }
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

private:
    void* handle_ = nullptr;
    std::string error_;
};

} // namespace render
