// kestu-render: an offline host for VST 2.x, CLAP, VST 3 and LV2 plug-ins that
// plays a MIDI file through a plug-in and writes what it hears to a WAV file.

#include "CommandLine.h"
#include "CrashGuard.h"
#include "MidiFile.h"
#include "PluginHost.h"
#include "Renderer.h"
#include "WavWriter.h"
#include "version/KestuVersion.h"

#include <cmath>
#include <cstdio>
#include <exception>

namespace {

// Codes a calling script can tell apart; 1 is left for failures with no code of their own, such as
// running out of memory.
enum ExitCode {
    kExitOk = 0,
    kExitFailure = 1,
    kExitUsage = 2,
    kExitMidi = 3,
    kExitPlugin = 4,
    kExitOutput = 5,
    // 6 (render::kExitCrash): the process faulted, most likely inside the plug-in.
};

int fail(int code, const char* message)
{
    std::fprintf(stderr, "kestu-render: error: %s\n", message);
    return code;
}

} // namespace

int main(int argc, char** argv)
{
    render::installCrashHandlers();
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
    if (options.version) {
        std::printf("kestu-render %s\n", kestu_version::text);
        return kExitOk;
    }

    try {
        const render::RenderSummary s = render::renderToFile(options);
        if (!options.quiet) {
            const double factor = s.wallSeconds > 0.0 ? s.audioSeconds / s.wallSeconds : INFINITY;
            const double cpuFactor = s.cpuSeconds > 0.0 ? s.audioSeconds / s.cpuSeconds : INFINITY;
            const double peakDb = s.peak > 0.0 ? 20.0 * std::log10(s.peak) : -INFINITY;
            std::printf("rendered %.3f s in %.3f s wall, real-time factor %.1f, peak %.4f (%.1f dBFS), "
                        "thread CPU %.3f s, CPU real-time factor %.1f\n",
                        s.audioSeconds, s.wallSeconds, factor, s.peak, peakDb, s.cpuSeconds, cpuFactor);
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
