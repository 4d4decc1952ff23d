#include "platform/SystemMessage.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <spawn.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace platform {
namespace {

bool desktopPresent()
{
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 != nullptr && *x11 != '\0') || (wayland != nullptr && *wayland != '\0');
}

// Starts program with argv (no shell, so the text reaches it literally) and
// waits for it. False when the program could not be started at all.
bool runDialog(std::vector<const char*> argv)
{
    argv.push_back(nullptr);

    // The dialog must not inherit the host's blocked or ignored signals.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    sigset_t all;
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    pid_t child = 0;
    const int failed = posix_spawnp(&child, argv[0], nullptr, &attributes,
                                    const_cast<char* const*>(argv.data()), environ);
    posix_spawnattr_destroy(&attributes);
    if (failed != 0)
        return false;

    int status = 0;
    // A host that reaps its own children makes this fail with ECHILD: the
    // dialog is gone either way.
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return true;
}

bool showDialog(const char* caption, const std::string& text)
{
    const std::string title = std::string("--title=") + caption;
    const std::string body = "--text=" + text;
    return runDialog({"zenity", "--error", "--no-markup", "--no-wrap", title.c_str(), body.c_str()})
        || runDialog({"kdialog", "--title", caption, "--error", text.c_str()})
        || runDialog({"xmessage", "-center", "-title", caption, text.c_str()});
}

} // namespace

void showSystemMessage(const char* caption, const std::string& text)
{
    if (desktopPresent() && showDialog(caption, text))
        return;
    std::fprintf(stderr, "%s\n%s\n", caption, text.c_str());
    std::fflush(stderr);
}

} // namespace platform
