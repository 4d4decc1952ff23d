#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace kit::testing {

// A private X server (Xvfb) for one test: started on a free display number,
// ended when the object goes. Lets window tests run without a desktop and
// side by side with other test processes.
class XvfbServer {
public:
    struct Options {
        int width = 1024;
        int height = 768;
        int depth = 24;
        bool sharedMemory = true; // false starts the server without MIT-SHM
    };

    // Whether an Xvfb program is on the PATH.
    static bool installed();
    // nullptr when the server could not be started (or did not come up in
    // ten seconds).
    static std::unique_ptr<XvfbServer> start(const Options& options);
    static std::unique_ptr<XvfbServer> start() { return start(Options{}); }
    ~XvfbServer();

    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    // ":N", for XOpenDisplay.
    const std::string& displayName() const { return displayName_; }
    // Points DISPLAY at this server until the object goes (the previous
    // value comes back then), so code that opens "the" display finds it.
    void makeDefault();
    // Ends the server now (a test of a server that goes away).
    void stop();

private:
    XvfbServer(pid_t pid, std::string displayName);

    pid_t pid_;
    std::string displayName_;
    bool madeDefault_ = false;
    std::optional<std::string> previousDisplay_;
};

} // namespace kit::testing
