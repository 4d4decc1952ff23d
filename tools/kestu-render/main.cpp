// kestu-render: an offline VST 2.x host that plays a MIDI file through a
// plug-in and writes what it hears to a WAV file.

#include "CommandLine.h"
#include "MidiFile.h"
#include "PluginHost.h"
#include "Renderer.h"
#include "WavWriter.h"

#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <unistd.h>

namespace {

enum ExitCode {
    kExitOk = 0,
    kExitFailure = 1,
    kExitUsage = 2,
    kExitMidi = 3,
    kExitPlugin = 4,
    kExitOutput = 5,
    kExitCrash = 6,
};

// A plug-in that faults takes the process with it; say so in one line
// instead of leaving a core dump as the only message.
extern "C" void onFatalSignal(int signal)
{
    const char* text = "kestu-render: error: crashed while rendering (fatal signal)\n";
    switch (signal) {
    case SIGSEGV:
        text = "kestu-render: error: crashed while rendering (segmentation fault)\n";
        break;
    case SIGBUS:
        text = "kestu-render: error: crashed while rendering (bus error)\n";
        break;
    case SIGFPE:
        text = "kestu-render: error: crashed while rendering (arithmetic exception)\n";
        break;
    case SIGILL:
        text = "kestu-render: error: crashed while rendering (illegal instruction)\n";
        break;
    case SIGABRT:
        text = "kestu-render: error: crashed while rendering (aborted)\n";
        break;
    }
    ssize_t ignored = write(STDERR_FILENO, text, std::strlen(text));
    (void)ignored;
    _exit(kExitCrash);
}

void installCrashHandlers()
{
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    struct sigaction action{};
    action.sa_handler = &onFatalSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;
    for (int s : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
        sigaction(s, &action, nullptr);
#endif
}

int fail(int code, const char* message)
{
    std::fprintf(stderr, "kestu-render: error: %s\n", message);
    return code;
}

} // namespace

int main(int argc, char** argv)
{
    installCrashHandlers();
    render::Options options;
    try {
        options = render::parseCommandLine(argc, argv);
    } catch (const render::UsageError& e) {
        std::fprintf(stderr, "kestu-render: error: %s (see --help)\n", e.what());
        return kExitUsage;
    }
    if (options.help) {
        std::fputs(render::kUsage, stdout);
        return kExitOk;
    }

    try {
        const render::RenderSummary s = render::renderToFile(options);
        if (!options.quiet) {
            const double factor = s.wallSeconds > 0.0 ? s.audioSeconds / s.wallSeconds : INFINITY;
            const double peakDb = s.peak > 0.0 ? 20.0 * std::log10(s.peak) : -INFINITY;
            std::printf("rendered %.3f s in %.3f s wall, real-time factor %.1f, peak %.4f (%.1f dBFS)\n",
                        s.audioSeconds, s.wallSeconds, factor, s.peak, peakDb);
        }
        return kExitOk;
    } catch (const render::UsageError& e) {
        return fail(kExitUsage, e.what());
    } catch (const render::MidiFileError& e) {
        return fail(kExitMidi, e.what());
    } catch (const render::HostError& e) {
        return fail(kExitPlugin, e.what());
    } catch (const render::WavError& e) {
        return fail(kExitOutput, e.what());
    } catch (const std::bad_alloc&) {
        return fail(kExitFailure, "out of memory");
    } catch (const std::exception& e) {
        return fail(kExitFailure, e.what());
    }
}
