#include "CommandLine.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace render {

const char* const kUsage =
    "usage: kestu-render PLUGIN.so INPUT.mid -o OUTPUT.wav [options]\n"
    "\n"
    "Plays a standard MIDI file through a plug-in and writes a WAV file.\n"
    "PLUGIN is a VST 2.x plug-in, a CLAP plug-in when it ends in .clap, a\n"
    "VST 3 bundle when it ends in .vst3, an LV2 bundle when it ends in .lv2.\n"
    "For a CLAP plug-in --program sends a MIDI program change; for VST 3 it\n"
    "sets the program-change parameter, for LV2 it loads the N-th preset.\n"
    "--param's 0..1 spans a CLAP parameter's range, is VST 3's normalised\n"
    "value, and sets the INDEX-th control input port of an LV2 plug-in.\n"
    "\n"
    "options:\n"
    "  -o, --output FILE     WAV file to write (required)\n"
    "  --program N           select program N before rendering\n"
    "  --param INDEX=VALUE   set parameter INDEX to VALUE (0..1); repeatable\n"
    "  --scl FILE            play in the Scala scale FILE (Kestu, any format)\n"
    "  --kbm FILE            with the Scala keyboard map FILE\n"
    "  --rate HZ             sample rate, 8000..384000 (default 44100)\n"
    "  --block N             block size in frames, 1..16384 (default 512)\n"
    "  --tail SECONDS        time rendered after the last event, 0..600 (default 2)\n"
    "  --bits 16|24|32       integer PCM of that width (default: 32-bit float)\n"
    "  --quiet               no progress bar and no summary\n"
    "  --version             print the version and exit\n"
    "  -h, --help            show this text\n";

namespace {

// from_chars takes no leading blanks or plus sign and reports overflow through ec. Comparing ptr
// with end refuses trailing text, as in "12x".
long long parseInteger(std::string_view text, const std::string& option)
{
    long long value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end || text.empty())
        throw UsageError(option + " expects a whole number, got '" + std::string(text) + "'");
    return value;
}

// strtod needs a terminated string, which a string_view does not promise, hence the copy. Overflow
// yields infinity and is refused along with "nan".
double parseNumber(std::string_view text, const std::string& option)
{
    const std::string copy(text);
    char* end = nullptr;
    const double value = std::strtod(copy.c_str(), &end);
    if (copy.empty() || end != copy.c_str() + copy.size() || !std::isfinite(value))
        throw UsageError(option + " expects a number, got '" + copy + "'");
    return value;
}

// Hands the value back so that calls can be nested. Every upper limit passed in fits an int, so
// the callers' casts lose nothing.
long long inRange(long long value, long long low, long long high, const std::string& option)
{
    if (value < low || value > high)
        throw UsageError(option + " must be between " + std::to_string(low) + " and " + std::to_string(high) +
                         ", got " + std::to_string(value));
    return value;
}

ParameterSetting parseParameter(std::string_view text)
{
    const auto equals = text.find('=');
    if (equals == std::string_view::npos)
        throw UsageError("--param expects INDEX=VALUE, got '" + std::string(text) + "'");
    ParameterSetting p;
    p.index = int(inRange(parseInteger(text.substr(0, equals), "--param index"), 0, 1 << 20, "--param index"));
    const double value = parseNumber(text.substr(equals + 1), "--param value");
    // Compared as double, before rounding to float could pull a value just above 1 into range.
    if (value < 0.0 || value > 1.0)
        throw UsageError("--param value must be between 0 and 1, got " + std::string(text.substr(equals + 1)));
    p.value = float(value);
    return p;
}

} // namespace

Options parseCommandLine(int argc, const char* const* argv)
{
    Options o;
    std::vector<std::string> positional;
    bool outputSeen = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        std::string value;
        bool hasInlineValue = false;
        if (arg.rfind("--", 0) == 0) {
            const auto equals = arg.find('=');
            if (equals != std::string::npos) {
                value = arg.substr(equals + 1);
                arg.resize(equals);
                hasInlineValue = true;
            }
        }
        auto takeValue = [&]() -> std::string {
            if (hasInlineValue)
                return value;
            if (i + 1 >= argc)
                throw UsageError(arg + " needs a value");
            return argv[++i];
        };

        if (arg == "-h" || arg == "--help") {
            o.help = true;
            return o;
        } else if (arg == "--version") {
            o.version = true;
            return o;
        } else if (arg == "-o" || arg == "--output") {
            o.outputPath = takeValue();
            outputSeen = true;
        } else if (arg == "--program") {
            o.program = int(inRange(parseInteger(takeValue(), arg), 0, 1 << 20, arg));
        } else if (arg == "--param") {
            o.parameters.push_back(parseParameter(takeValue()));
        } else if (arg == "--scl") {
            o.scalePath = takeValue();
        } else if (arg == "--kbm") {
            o.mapPath = takeValue();
        } else if (arg == "--rate") {
            o.sampleRate = int(inRange(parseInteger(takeValue(), arg), 8000, 384000, arg));
        } else if (arg == "--block") {
            o.blockSize = int(inRange(parseInteger(takeValue(), arg), 1, 16384, arg));
        } else if (arg == "--tail") {
            o.tailSeconds = parseNumber(takeValue(), arg);
            if (o.tailSeconds < 0.0 || o.tailSeconds > 600.0)
                throw UsageError("--tail must be between 0 and 600 seconds");
        } else if (arg == "--bits") {
            const std::string bits = takeValue();
            if (bits == "16")
                o.format = SampleFormat::Pcm16;
            else if (bits == "24")
                o.format = SampleFormat::Pcm24;
            else if (bits == "32")
                o.format = SampleFormat::Pcm32;
            else
                throw UsageError("--bits must be 16, 24 or 32, got '" + bits + "'");
        } else if (arg == "--quiet" || arg == "-q") {
            o.quiet = true;
        } else if (arg.size() > 1 && arg[0] == '-') {
            throw UsageError("unknown option " + arg);
        } else {
            positional.push_back(arg);
        }
        if (hasInlineValue && (arg == "--quiet" || arg == "-q"))
            throw UsageError(arg + " takes no value");
    }
    if (positional.size() != 2)
        throw UsageError("expected a plug-in and a MIDI file, got " + std::to_string(positional.size()) +
                         " file argument(s)");
    if (!outputSeen || o.outputPath.empty())
        throw UsageError("no output file given (-o OUTPUT.wav)");
    o.pluginPath = positional[0];
    o.midiPath = positional[1];
    return o;
}

} // namespace render
