// A host that lets go of its plug-in late, while the process exits: after
// the plug-in library's own static objects are destroyed, or after the main
// thread's thread-local ones. Hosts that release plug-ins from an exit
// handler or a static object's destructor do this; the plug-in must survive
// it. Usage: late-teardown WHEN PLUGIN, WHEN one of
//   static        a static object of this program destroys the instance
//   atexit-first  an exit handler registered before the library is loaded
//   atexit-last   an exit handler registered after the instance exists
// Exit code 0 when the instance was destroyed without a fault.

#include "PluginHost.h"
#include "programs/ParameterTable.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <unistd.h>

namespace {

// Constructed before main, so destroyed after everything the library
// registers once it is loaded.
struct LateOwner {
    std::unique_ptr<render::PluginHost> plugin;
    ~LateOwner() { destroyNow(); }

    void destroyNow()
    {
        if (!plugin)
            return;
        plugin.reset();
        // Reported here: nothing of the C library's output may be left
        // after static destruction.
        const char text[] = "late-teardown: the instance is destroyed\n";
        ssize_t ignored = write(STDOUT_FILENO, text, sizeof text - 1);
        (void)ignored;
    }
} owner;

extern "C" void destroyFromExitHandler() { owner.destroyNow(); }

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: late-teardown static|atexit-first|atexit-last PLUGIN\n");
        return 2;
    }
    const char* when = argv[1];
    if (std::strcmp(when, "atexit-first") == 0)
        std::atexit(&destroyFromExitHandler);
    try {
        owner.plugin = render::openPlugin(argv[2], 44100.0, 256);
        // Blocks and an edit, so that the audio path and the guarded
        // operations have run on this thread before it exits.
        owner.plugin->setParameter(parameters::kOsc1Waveform, 0.5f);
        owner.plugin->start();
        for (int block = 0; block < 4; ++block) {
            vst::VstEvents none{};
            owner.plugin->processEvents(&none);
            owner.plugin->process(256);
        }
        owner.plugin->stop();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "late-teardown: %s\n", e.what());
        return 1;
    }
    if (std::strcmp(when, "atexit-last") == 0)
        std::atexit(&destroyFromExitHandler);
    else if (std::strcmp(when, "static") != 0 && std::strcmp(when, "atexit-first") != 0)
        return 2;
    std::fflush(stdout);
    return 0;
}
