#include "standalone/Options.h"

#include <cstring>

namespace standalone {

namespace {

bool isOption(const char* argument)
{
    return argument[0] == '-' && argument[1] == '-';
}

} // namespace

bool parseOptions(int argc, const char* const* argv, Options& options, std::string& error)
{
    // --midi-in and --audio-out take every argument up to the next option,
    // so several ports or patterns follow one option as jack_connect users
    // expect to list them.
    std::vector<std::string>* ports = nullptr;
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        if (!isOption(argument)) {
            if (ports == nullptr) {
                error = std::string("unexpected argument \"") + argument + "\"";
                return false;
            }
            ports->push_back(argument);
            continue;
        }
        ports = nullptr;
        if (std::strcmp(argument, "--no-gui") == 0)
            options.showWindow = false;
        else if (std::strcmp(argument, "--autoconnect") == 0)
            options.autoconnect = true;
        else if (std::strcmp(argument, "--help") == 0)
            options.help = true;
        else if (std::strcmp(argument, "--version") == 0)
            options.version = true;
        else if (std::strcmp(argument, "--midi-in") == 0)
            ports = &options.midiSources;
        else if (std::strcmp(argument, "--audio-out") == 0)
            ports = &options.audioDestinations;
        else if (std::string* value = std::strcmp(argument, "--state") == 0  ? &options.statePath
                                      : std::strcmp(argument, "--name") == 0 ? &options.clientName
                                      : std::strcmp(argument, "--scl") == 0  ? &options.scalePath
                                      : std::strcmp(argument, "--kbm") == 0  ? &options.keyboardMapPath
                                                                             : nullptr) {
            if (i + 1 >= argc || argv[i + 1][0] == '\0' || isOption(argv[i + 1])) {
                error = std::string(argument) + " needs a value";
                return false;
            }
            *value = argv[++i];
        } else {
            error = std::string("unknown option \"") + argument + "\"";
            return false;
        }
        if (ports != nullptr && (i + 1 >= argc || isOption(argv[i + 1]))) {
            error = std::string(argument) + " needs at least one port";
            return false;
        }
    }
    return true;
}

const char* usageText()
{
    return "Usage: kestu [options]\n"
           "Kestu as a JACK program: two audio outputs, one MIDI input, its editor in a window.\n"
           "\n"
           "  --no-gui               run without a window (quit with Ctrl+C or SIGTERM)\n"
           "  --state FILE           load the state from FILE and save it there at quit\n"
           "                         (default: Kestu/standalone.state in the settings folder)\n"
           "  --midi-in PORT...      connect these MIDI ports (patterns allowed) to the input\n"
           "  --audio-out PORT...    connect the outputs to these ports, left then right\n"
           "  --autoconnect          connect the first system MIDI capture and playback ports\n"
           "  --name NAME            the JACK client name (default: Kestu)\n"
           "  --scl FILE             play in the Scala scale FILE (kept in the state)\n"
           "  --kbm FILE             map the keys with the Scala keyboard map FILE\n"
           "  --version              print the version and quit\n"
           "  --help                 this text\n"
           "\n"
           "Started by a session manager (NSM_URL set), the session names the state file\n"
           "and the client; Kestu saves when the session saves.\n";
}

} // namespace standalone
