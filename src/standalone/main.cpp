// kestu: the synth as a JACK program of its own, with its editor in a
// window, its state kept between runs and, under a session manager, in the
// session.

#include "core/Synth.h"
#include "editor/EditorFactory.h"
#include "standalone/JackLink.h"
#include "standalone/NsmClient.h"
#include "standalone/Options.h"
#include "standalone/StandaloneHost.h"
#include "standalone/StandaloneWindow.h"
#include "standalone/StateFile.h"
#include "version/KestuVersion.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <memory>
#include <optional>
#include <thread>

namespace {

volatile std::sig_atomic_t quitSignal = 0;

void onQuitSignal(int signal)
{
    quitSignal = signal;
}

void say(const std::string& text)
{
    std::fprintf(stderr, "kestu: %s\n", text.c_str());
}

// The user's state, or the factory bank when there is none; a file the synth
// refuses is kept aside, never overwritten by the next save.
std::string loadState(core::Synth& synth, const standalone::StateFile& file)
{
    const auto bytes = file.read();
    if (!bytes)
        return {};
    if (synth.loadState(bytes->data(), bytes->size(), core::Synth::Scope::everything))
        return {};
    const std::string aside = file.keepAside();
    return file.path() + " is not a state Kestu can read; " +
           (aside.empty() ? std::string("it is left as it is") : "it is kept as " + aside) +
           ", and Kestu starts from the factory bank";
}

bool saveState(core::Synth& synth, const standalone::StateFile& file)
{
    return file.write(synth.saveState(core::Synth::Scope::everything));
}

} // namespace

int main(int argc, char** argv)
{
    standalone::Options options;
    std::string error;
    if (!standalone::parseOptions(argc, argv, options, error)) {
        say(error);
        std::fputs(standalone::usageText(), stderr);
        return 2;
    }
    if (options.help) {
        std::fputs(standalone::usageText(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("kestu %s\n", kestu_version::text);
        return 0;
    }
    std::signal(SIGINT, onQuitSignal);
    std::signal(SIGTERM, onQuitSignal);
    std::signal(SIGPIPE, SIG_IGN);

    standalone::StandaloneHost host;
    core::Synth synth(host);
    if (options.showWindow)
        attachEditor(synth);

    // Under a session manager the session names the state and the client;
    // the manager decides when to save, and quits the program with SIGTERM.
    std::optional<standalone::StateFile> stateFile;
    std::string clientName = options.clientName;
    std::unique_ptr<standalone::NsmClient> session;
    if (const std::string url = standalone::NsmClient::serverUrl(); !url.empty()) {
        session = std::make_unique<standalone::NsmClient>(
            [&](const standalone::NsmClient::Session& opened) {
                stateFile.emplace(opened.path + ".state");
                clientName = opened.clientId;
                if (std::string problem = loadState(synth, *stateFile); !problem.empty())
                    say(problem);
                host.markClean();
                return std::string();
            },
            [&]() {
                if (!stateFile || !saveState(synth, *stateFile))
                    return std::string("Kestu could not write its state");
                host.markClean();
                return std::string();
            });
        if (!session->announce(url, argv[0], error)) {
            say(error);
            session.reset();
        }
        // The session to open follows the announcement; without it there
        // is no state to play, so wait for it (or for the user to give up).
        while (session && !session->isOpen() && !session->wasRefused() && quitSignal == 0)
            session->poll(100);
        if (session && session->wasRefused()) {
            say("the session manager refused Kestu: " + session->refusal());
            session.reset();
        }
        if (quitSignal != 0)
            return 0;
    }
    if (!session) {
        stateFile.emplace(options.statePath.empty() ? standalone::StateFile::defaultPath() : options.statePath);
        if (std::string problem = loadState(synth, *stateFile); !problem.empty())
            say(problem);
        host.markClean();
    }

    // Scala files named on the command line retune whatever the state held;
    // like the editor's, they become part of the state.
    for (const std::string* path : {&options.scalePath, &options.keyboardMapPath}) {
        if (path->empty())
            continue;
        if (std::string refused = synth.loadTuningFile(*path); !refused.empty()) {
            // The reader names the line; the user also needs the file.
            const std::string name = path->substr(path->rfind('/') + 1);
            say(refused.find(name) == std::string::npos ? *path + ": " + refused : refused);
            return 2;
        }
    }

    standalone::JackLink jack(synth, clientName);
    jack.setWantedConnections(options.midiSources, options.audioDestinations, options.autoconnect);
    if (!jack.open(error))
        say(error + "; Kestu waits for a JACK server (Ctrl+C quits)");

    std::unique_ptr<standalone::StandaloneWindow> window;
    if (options.showWindow) {
        window = standalone::StandaloneWindow::open(synth, jack);
        if (!window)
            say("no window can be shown (no display?): Kestu plays on without one");
        else
            host.resize = [&window](int width, int height) { return window->resizeEditor(width, height); };
    }

    // The main thread's loop: session messages, JACK's news, the synth's and
    // the window's idle, about thirty times a second.
    while (quitSignal == 0 && !(window && window->closeRequested())) {
        if (session)
            session->poll();
        std::string news;
        if (jack.poll(news)) {
            say(news);
            if (window)
                window->showMessage(news);
        }
        synth.idle();
        if (window)
            window->idle();
        if (session)
            session->setDirty(host.isDirty());
        std::this_thread::sleep_for(std::chrono::milliseconds(33));
    }

    host.resize = nullptr;
    window.reset();
    jack.close();
    // On its own the program keeps the sound for the next start; in a
    // session only the manager's save does.
    if (!session && !saveState(synth, *stateFile)) {
        say("could not save the state to " + stateFile->path());
        return 1;
    }
    return 0;
}
