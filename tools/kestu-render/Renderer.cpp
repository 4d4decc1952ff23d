#include "Renderer.h"

#include "CrashGuard.h"
#include "EventSchedule.h"
#include "MidiFile.h"
#include "PluginHost.h"
#include "TuningFiles.h"
#include "ProgressBar.h"
#include "RenderLength.h"
#include "VstEventList.h"
#include "WavWriter.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <vector>

#include <time.h>

namespace render {

namespace {

constexpr int kChannels = 2;
// Idle calls at about this rate of rendered audio, whatever the block size.
constexpr double kIdleIntervalSeconds = 0.02;

// CPU time of the calling thread: unlike wall time it leaves out the time
// other processes of a busy machine take the core away.
double threadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

// Reading the thread clock is a system call, a good part of which falls
// inside every interval it measures (about 0.2 us here, as much as a whole
// small block of a fast synth), along with the two wall-clock readings. The
// median of many empty intervals is that part; it is taken off every block.
double threadClockOverhead()
{
    constexpr int kSamples = 501;
    std::vector<double> empty(kSamples);
    for (double& e : empty) {
        const double t0 = threadCpuSeconds();
        const auto w0 = std::chrono::steady_clock::now();
        const auto w1 = std::chrono::steady_clock::now();
        e = threadCpuSeconds() - t0;
        (void)(w1 - w0);
    }
    std::nth_element(empty.begin(), empty.begin() + kSamples / 2, empty.end());
    return empty[kSamples / 2];
}

void checkOptionsAgainstPlugin(const Options& o, const PluginHost& host)
{
    if (o.program && *o.program >= host.numPrograms())
        throw UsageError("--program " + std::to_string(*o.program) + " is out of range: the plug-in has " +
                         std::to_string(host.numPrograms()) + " program(s)");
    for (const ParameterSetting& p : o.parameters)
        if (p.index >= host.numParams())
            throw UsageError("--param index " + std::to_string(p.index) + " is out of range: the plug-in has " +
                             std::to_string(host.numParams()) + " parameter(s)");
}

// By the files' identity, not their names: a link or another spelling of the
// path names the same file.
void refuseToOverwriteInputs(const Options& o)
{
    const auto same = [&](const std::string& input) {
        std::error_code error;
        return std::filesystem::equivalent(o.outputPath, input, error) && !error;
    };
    if (same(o.midiPath))
        throw UsageError("the output file " + o.outputPath + " is the MIDI file being read");
    if (same(o.pluginPath))
        throw UsageError("the output file " + o.outputPath + " is the plug-in");
}

RenderSummary renderInto(const Options& o, EventSchedule& schedule, std::int64_t totalFrames, PluginHost& host,
                         WavWriter& wav)
{
    if (o.program)
        host.setProgram(*o.program);
    for (const ParameterSetting& p : o.parameters)
        host.setParameter(p.index, p.value);
    host.idle();

    const std::int64_t block = o.blockSize;
    const std::int64_t idleEvery =
        std::max<std::int64_t>(1, std::int64_t(kIdleIntervalSeconds * o.sampleRate) / block);
    // The blocks between two idle calls form a group, timed as one interval:
    // the clock's system calls then fall between groups, not between blocks,
    // where their kernel entries and exits would cost every small block the
    // cache and branch state they disturb. Events are queued, and the output
    // written, outside the interval; inside it the host only hands over the
    // events and copies each block's output away, as any host does.
    std::vector<VstEventList> groupEvents;
    groupEvents.reserve(std::size_t(idleEvery));
    for (std::int64_t b = 0; b < idleEvery; ++b)
        groupEvents.emplace_back(std::max<std::size_t>(schedule.maxMessagesPerBlock(block), 1));
    const std::size_t groupFrames = std::size_t(idleEvery * block);
    std::vector<float> left(groupFrames), right(groupFrames), interleaved(groupFrames * kChannels);
    ProgressBar progress(totalFrames, o.sampleRate, !o.quiet);

    RenderSummary summary;
    std::chrono::steady_clock::duration busy{};
    double cpu = 0.0;
    const double clockOverhead = threadClockOverhead();
    const int rightChannel = std::min(1, host.numOutputs() - 1);
    host.start();
    for (std::int64_t start = 0; start < totalFrames; start += idleEvery * block) {
        const std::int64_t blocks = std::min(idleEvery, (totalFrames - start + block - 1) / block);
        for (std::int64_t b = 0; b < blocks; ++b) {
            VstEventList& events = groupEvents[std::size_t(b)];
            events.clear();
            schedule.forBlock(start + b * block, block, [&](const TimedMessage& m, std::int32_t delta) {
                events.add(delta, m.bytes, m.size);
            });
        }

        // Plug-ins are given whole blocks; the last one is cut when written.
        // The slow thread clock outside the wall clock's interval.
        const double cpu0 = threadCpuSeconds();
        const auto t0 = std::chrono::steady_clock::now();
        for (std::int64_t b = 0; b < blocks; ++b) {
            host.processEvents(groupEvents[std::size_t(b)].list());
            host.process(int(block));
            std::copy_n(host.output(0), block, left.data() + b * block);
            std::copy_n(host.output(rightChannel), block, right.data() + b * block);
        }
        busy += std::chrono::steady_clock::now() - t0;
        cpu += threadCpuSeconds() - cpu0 - clockOverhead;

        const std::int64_t frames = std::min(blocks * block, totalFrames - start);
        for (std::int64_t i = 0; i < frames; ++i) {
            interleaved[std::size_t(i) * 2] = left[std::size_t(i)];
            interleaved[std::size_t(i) * 2 + 1] = right[std::size_t(i)];
            summary.peak = std::max({summary.peak, double(std::fabs(left[std::size_t(i)])),
                                     double(std::fabs(right[std::size_t(i)]))});
        }
        wav.write(interleaved.data(), frames);

        if (blocks == idleEvery)
            host.idle();
        progress.update(start + frames);
    }
    host.stop();
    progress.finish();

    summary.frames = totalFrames;
    summary.audioSeconds = double(totalFrames) / o.sampleRate;
    summary.wallSeconds = std::chrono::duration<double>(busy).count();
    summary.cpuSeconds = std::max(cpu, 0.0);
    return summary;
}

} // namespace

RenderSummary renderToFile(const Options& o)
{
    refuseToOverwriteInputs(o);
    const MidiFile midi = readMidiFile(o.midiPath);
    EventSchedule schedule(midi, o.sampleRate);
    const std::int64_t totalFrames = framesToRender(schedule, o);

    const std::unique_ptr<PluginHost> plugin = openPlugin(o.pluginPath, o.sampleRate, o.blockSize);
    PluginHost& host = *plugin;
    checkOptionsAgainstPlugin(o, host);
    // Before the program and parameters, which some formats only deliver
    // with the first block: the state taken and handed back is the plug-in's
    // own, with the tuning in it.
    if (!o.scalePath.empty() || !o.mapPath.empty())
        applyTuningFiles(host, o.scalePath, o.mapPath);

    std::optional<WavWriter> wav;
    wav.emplace(o.outputPath, o.sampleRate, kChannels, o.format);
    // A device or pipe written in place is not ours to remove.
    if (!wav->writesInPlace())
        setPartialOutput(wav->writingPath().c_str());
    try {
        RenderSummary summary = renderInto(o, schedule, totalFrames, host, *wav);
        wav->close();
        setPartialOutput(nullptr);
        return summary;
    } catch (...) {
        setPartialOutput(nullptr);
        wav.reset(); // removes what was written; an older file of that name stays as it was
        throw;
    }
}

} // namespace render
