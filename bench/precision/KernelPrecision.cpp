// How far the oscillator would stray if its kernel were evaluated in single
// precision away from the impulses: the difference from today's output over
// the signal, RMS per note, worst over keys 24..96 at 44.1, 48 and 96 kHz,
// for saw and pulse (10, 50, 90 %), steady and with vibrato and PWM. Each
// threshold is on |cos16(x)| in float: lanes below it keep the double path.
// Two candidates: both polynomials in float, and (the floor of any float
// evaluation) only the reduced angle rounded to float, polynomials in double.
// Not a timing, a table to read. Run: build/bench/kernel_precision [thresholds]

#include "engine/TaylorSeries.h"
#include "reference/ReferenceOscillator.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <vector>

namespace {

using namespace reference::oscillatorMath;

// Wraps order * x into one turn around zero. Adding pi before scaling shifts the result by (order
// - 1) * pi in total, which is whole turns only because render() makes order odd.
double reducedAngle(float x, float order)
{
    return positiveFmod((double(x) + std::numbers::pi) * double(order), 2.0 * std::numbers::pi) - std::numbers::pi;
}

// Today's kernel, as the reference computes it.
float doubleKernel(float x, float order)
{
    const double k = taylor::cos16(reducedAngle(x, order)) / taylor::cos16(double(x));
    // The ratio cos(order * x) / cos(x) never exceeds order in size, but at x = pi/2 it becomes
    // 0/0. Its limit there is -order for the orders render() uses: order 3 gives 4cos²(x) - 3,
    // hence -3. Written as <=, the test also sends NaN to that limit.
    return std::fabs(k) <= double(order) ? float(k) : -order;
}

enum class Candidate { FloatPolynomials, FloatAngleOnly };

// One candidate at one threshold, callable in place of doubleKernel. render() takes it by value,
// so the counts go through pointers and outlive the copy.
struct Kernel {
    Candidate candidate;
    // A threshold of 0.5 keeps x within pi/6 of an impulse in double, about a third of the lanes
    // of a steady saw.
    float threshold;
    long* nearLanes;
    long* allLanes;

    float operator()(float x, float order) const
    {
        ++*allLanes;
        // The negated >= also sends a NaN to the double path.
        if (!(std::fabs(taylor::cos16<float>(x)) >= threshold)) {
            ++*nearLanes;
            return doubleKernel(x, order);
        }
        // The reduction itself stays in double for both candidates; only its result is rounded.
        const float r = float(reducedAngle(x, order));
        if (candidate == Candidate::FloatAngleOnly) {
            const double k = taylor::cos16(double(r)) / taylor::cos16(double(x));
            return std::fabs(k) <= double(order) ? float(k) : -order;
        }
        const float k = taylor::cos16<float>(r) / taylor::cos16<float>(x);
        return std::fabs(k) <= order ? k : -order;
    }
};

struct Setting {
    const char* name;
    bool pulse;
    float width;
    float vibratoCents;
    float pwmDepth;
};

const Setting kSettings[] = {
    {"saw", false, 0.5f, 0.0f, 0.0f},          {"saw vibrato", false, 0.5f, 50.0f, 0.0f},
    {"pulse 10", true, 0.1f, 0.0f, 0.0f},       {"pulse 50", true, 0.5f, 0.0f, 0.0f},
    {"pulse 90", true, 0.9f, 0.0f, 0.0f},       {"pulse 10 vibrato", true, 0.1f, 50.0f, 0.0f},
    {"pulse 50 vib+pwm", true, 0.5f, 50.0f, 0.4f}, {"pulse 90 vibrato", true, 0.9f, 50.0f, 0.0f},
};

struct Note {
    std::vector<float> pitch, pwm;
};

// Vibrato runs at 5.5 Hz and PWM at 1.7 Hz. In the half second main() asks for, PWM covers 0.85 of
// a cycle, enough to reach both extremes: width 0.5 with depth 0.4 visits 0.9 and 0.1.
Note makeNote(int key, float rate, const Setting& s, int length)
{
    Note note{std::vector<float>(std::size_t(length)), std::vector<float>(std::size_t(length))};
    for (int i = 0; i < length; ++i) {
        const double t = double(i) / double(rate);
        note.pitch[std::size_t(i)] = float(key * 100) + s.vibratoCents * float(std::sin(2.0 * std::numbers::pi * 5.5 * t));
        note.pwm[std::size_t(i)] = s.pwmDepth * float(std::sin(2.0 * std::numbers::pi * 1.7 * t));
    }
    return note;
}

// The reference's per-sample loop with the kernel swapped; the keys stay far
// below the harmonic limit, so its fade never engages.
template <typename KernelFn>
std::vector<float> render(const Note& note, float rate, const Setting& s, KernelFn kernel)
{
    // One entry per cent, 1200 to the octave, built on the first call and then shared by later
    // calls with the same kernel type.
    static const std::vector<float> table = [] {
        std::vector<float> hz(reference::ReferenceOscillator::kPitchTableSize);
        for (std::size_t i = 0; i < hz.size(); ++i)
            hz[i] = float(kTableBase * std::pow(2.0, double(i) / 1200.0));
        return hz;
    }();
    std::vector<float> out(note.pitch.size());
    float phase = 0.0f, integrator = 0.0f, increment = 0.0f, order = 0.0f, scale = 0.0f;
    // No table index is -1, so the first sample always computes the pitch-dependent values; after
    // that they change only when the rounded cent does.
    int index = -1;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const int now = int(roundToEven(std::clamp(note.pitch[i], 0.0f, float(table.size() - 1))));
        if (now != index) {
            index = now;
            const float f = table[std::size_t(index)];
            const float h = std::floor(kHarmonicLimit * rate / f);
            increment = kTwoPi / (rate / f);
            // Takes the largest odd count not above h: 10 gives 9 harmonics and order 19. An odd
            // count is what makes both the -order limit and the saw's +1 below correct.
            const float harmonics = 2.0f * std::floor((h - 1.0f) / 2.0f) + 1.0f;
            order = 2.0f * harmonics + 1.0f;
            scale = 0.5f / harmonics;
        }
        const float half = phase / 2.0f;
        float y;
        if (s.pulse) {
            // The impulses fall where half + p or half - p reaches pi/2 in size. Width 0.5 gives p
            // = pi/4, so they sit at phases pi/2 and -pi/2, half a cycle apart.
            const float p = std::clamp((s.width + note.pwm[i]) * kHalfPi, kMinPulseAngle, kMaxPulseAngle);
            y = (kernel(half + p, order) - kernel(half - p, order)) * scale;
        } else {
            // The kernel averages -1 over a cycle (order 3 is 2cos(2x) - 1), so adding 1 keeps a
            // constant out of the integrator. In the pulse the two kernels cancel it.
            y = (kernel(half + kSawOffset, order) + 1.0f) * scale;
        }
        integrator = integrator * kLeak + y;
        out[i] = integrator * kOutputGain;
        phase = phase + increment;
        // One subtraction is enough as long as the increment stays below a full turn.
        if (phase > kPi)
            phase = phase - kTwoPi;
    }
    return out;
}

std::vector<float> referenceOutput(const Note& note, float rate, const Setting& s)
{
    reference::ReferenceOscillator osc;
    osc.setSampleRate(rate);
    osc.set(0, s.pulse ? 1.0f : 0.0f);
    osc.set(3, s.width);
    std::vector<float> out(note.pitch.size());
    const float* in[] = {note.pitch.data(), note.pwm.data()};
    float* outs[] = {out.data()};
    osc.process(in, outs, int(out.size()));
    return out;
}

// Difference power over signal power in dB: an error a thousandth of the signal's size gives -60.
// Identical outputs return -400 rather than the logarithm of zero.
double differenceDb(const std::vector<float>& today, const std::vector<float>& candidate)
{
    double signal = 0.0, difference = 0.0;
    for (std::size_t i = 0; i < today.size(); ++i) {
        signal += double(today[i]) * double(today[i]);
        const double d = double(today[i]) - double(candidate[i]);
        difference += d * d;
    }
    return difference > 0.0 ? 10.0 * std::log10(difference / signal) : -400.0;
}

struct Worst {
    // Lies below even the -400 of identical outputs, so the first note measured always replaces
    // it.
    double db = -1e9;
    const char* setting = "";
    int key = 0;
    float rate = 0.0f;
    long nearLanes = 0;
    long allLanes = 0;
};

} // namespace

int main(int argc, char** argv)
{
    std::vector<float> thresholds = {0.01f, 0.1f, 0.3f, 0.5f, 0.9f, 0.99f};
    if (argc > 1) {
        thresholds.clear();
        for (int i = 1; i < argc; ++i)
            thresholds.push_back(float(std::atof(argv[i])));
    }
    const float rates[] = {44100.0f, 48000.0f, 96000.0f};
    const Candidate candidates[] = {Candidate::FloatPolynomials, Candidate::FloatAngleOnly};
    // Two entries per threshold, indexed t * 2 + c; the printing loop relies on the same layout.
    std::vector<Worst> worst(thresholds.size() * 2);

    for (const float rate : rates) {
        for (const Setting& s : kSettings) {
            for (int key = 24; key <= 96; ++key) {
                const Note note = makeNote(key, rate, s, int(rate / 2.0f));
                const std::vector<float> today = referenceOutput(note, rate, s);
                // Checks bit for bit, at the lowest key of each rate and setting, that render()
                // with the double kernel reproduces the reference. Without that, the differences
                // below would include more than the kernel's precision.
                if (key == 24 && std::memcmp(today.data(), render(note, rate, s, doubleKernel).data(),
                                             today.size() * sizeof(float)) != 0) {
                    std::printf("the loop here no longer matches the reference oscillator; update it first\n");
                    return 1;
                }
                for (std::size_t t = 0; t < thresholds.size(); ++t) {
                    for (int c = 0; c < 2; ++c) {
                        Worst& w = worst[t * 2 + std::size_t(c)];
                        const Kernel kernel{candidates[c], thresholds[t], &w.nearLanes, &w.allLanes};
                        const double db = differenceDb(today, render(note, rate, s, kernel));
                        // The counters live in w itself and run on over all notes. The new Worst
                        // copies them before it is assigned, so the printed percentage covers the
                        // whole sweep, not just the worst note.
                        if (db > w.db)
                            w = Worst{db, s.name, key, rate, w.nearLanes, w.allLanes};
                    }
                }
            }
        }
    }

    std::printf("%-9s %-22s %9s  %-26s %s\n", "threshold", "candidate", "worst dB", "where", "lanes on the double path");
    for (std::size_t t = 0; t < thresholds.size(); ++t) {
        for (int c = 0; c < 2; ++c) {
            const Worst& w = worst[t * 2 + std::size_t(c)];
            std::printf("%-9.2f %-22s %9.1f  %-16s key %2d %4.1fk %6.1f %%\n", double(thresholds[t]),
                        c == 0 ? "float polynomials" : "float angle only", w.db, w.setting, w.key,
                        double(w.rate) / 1000.0, 100.0 * double(w.nearLanes) / double(w.allLanes));
        }
    }
    return 0;
}
