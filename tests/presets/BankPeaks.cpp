// bank_peaks: every factory program's worst peak over the keyboard, and its
// level at its home note against program 0's, measured through the built
// library. The presets test checks the same sweep; this prints it in full.
//
//   bank_peaks [--threads N] [--shares N] [--programs A-B] [--decades D] [--cycles C] [--hold S]
//
// --shares splits each stepped run into N sessions, every one stepping
// through the whole bank over every N-th key (the test uses the same
// split); --decades and --cycles set how long notes are held (see planFor).

#include "HomeNote.h"
#include "KeyboardSweep.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

using namespace presets;

namespace {

struct Options {
    int threads = 4;
    int shares = 1;
    int first = 0, last = kPrograms - 1;
    double decades = 1.0, cycles = 0.5, longestHold = 12.0; // the presets test's plan
};

Options options;

NotePlan toolPlan(const std::array<float, 62>& values)
{
    return planFor(values, options.decades, options.cycles, options.longestHold);
}

void runParallel(std::vector<std::function<void()>>& jobs, int threads)
{
    std::atomic<std::size_t> next{0};
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back([&] {
            for (std::size_t i = next++; i < jobs.size(); i = next++)
                jobs[i]();
        });
    for (auto& thread : pool)
        thread.join();
}

const char* nameOf(Situation s) { return s == Situation::Fresh ? "fresh" : "stepped"; }

double db(double x) { return 20 * std::log10(std::max(x, 1e-30)); }

} // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i];
        const char* value = argv[i + 1];
        if (flag == "--threads")
            options.threads = std::max(1, std::atoi(value));
        else if (flag == "--shares")
            options.shares = std::max(1, std::atoi(value));
        else if (flag == "--programs")
            std::sscanf(value, "%d-%d", &options.first, &options.last);
        else if (flag == "--decades")
            options.decades = std::atof(value);
        else if (flag == "--cycles")
            options.cycles = std::atof(value);
        else if (flag == "--hold")
            options.longestHold = std::atof(value);
        else {
            std::fprintf(stderr, "unknown option %s\n", argv[i]);
            return 2;
        }
    }
    setenv("XDG_CONFIG_HOME", KESTU_SCRATCH_CONFIG, 0);
    PluginLibrary library(KESTU_LIBRARY);

    std::vector<std::string> names(kPrograms);
    std::vector<double> level(kPrograms);
    std::vector<Worst> fresh(kPrograms), stepped(kPrograms);
    std::mutex results;
    // The longest runs first, so the pool does not wait on one at the end.
    std::vector<std::function<void()>> jobs;
    for (double rate : kRates)
        for (int share = 0; share < options.shares; ++share)
            jobs.push_back([&, rate, share] {
                const auto w = sweepStepped(library, rate, keysOf(share, options.shares), toolPlan);
                std::lock_guard<std::mutex> lock(results);
                for (int slot = 0; slot < kPrograms; ++slot)
                    stepped[std::size_t(slot)].take(w[std::size_t(slot)]);
            });
    const auto allKeys = keysOf(0, 1);
    for (double rate : kRates)
        for (int slot = options.first; slot <= options.last; ++slot)
            jobs.push_back([&, rate, slot] {
                const Worst w = sweepFresh(library, slot, rate, allKeys, toolPlan);
                std::lock_guard<std::mutex> lock(results);
                fresh[std::size_t(slot)].take(w);
            });
    for (int slot = 0; slot < kPrograms; ++slot)
        jobs.push_back([&, slot] {
            PluginInstance instance(library, kRates[0]);
            instance.selectProgram(slot);
            const Register reg = registerOf(slot);
            const long held = framesOf(homeHeldSecondsOf(reg), kRates[0]);
            std::vector<float> audio;
            instance.play(homeKeyOf(reg), 127, held, framesOf(0.5, kRates[0]), &audio);
            names[std::size_t(slot)] = instance.programName();
            level[std::size_t(slot)] = loudestLevel(audio, std::size_t(held), kRates[0]);
        });
    runParallel(jobs, options.threads);

    std::printf("slot | name | worst peak | dBFS | key | velocity | at s | rate | situation | fresh dBFS | stepped dBFS "
                "| home level dB re 0\n");
    for (int slot = options.first; slot <= options.last; ++slot) {
        Worst w = fresh[std::size_t(slot)];
        w.take(stepped[std::size_t(slot)]);
        std::printf("%d | %s | %.3f | %+.2f | %d | %d | %.3f | %.0f | %s | %+.2f | %+.2f | %+.2f\n", slot,
                    names[std::size_t(slot)].c_str(), w.peak, db(w.peak), w.key, w.velocity, w.seconds, w.rate,
                    nameOf(w.situation), db(fresh[std::size_t(slot)].peak), db(stepped[std::size_t(slot)].peak),
                    db(level[std::size_t(slot)]) - db(level[0]));
    }
    return 0;
}
