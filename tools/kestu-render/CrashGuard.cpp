/*
 * On a fatal signal, deletes the unfinished output file, prints one line to stderr and ends the
 * process with kExitCrash.
 */
#include "CrashGuard.h"

#include <atomic>
#include <csignal>
#include <cstring>
#include <unistd.h>

namespace render {

namespace {

// Holds the pointer, not a copy, so the caller must keep the text alive while it is set; null
// means nothing to delete.
std::atomic<const char*> partialOutput{nullptr};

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
    // Only async-signal-safe calls from here on.
    if (const char* path = partialOutput.load())
        unlink(path);
    ssize_t ignored = write(STDERR_FILENO, text, std::strlen(text));
    (void)ignored;
    // Unlike exit, this runs no atexit handlers or static destructors, which could hang or fault
    // again in a crashed process.
    _exit(kExitCrash);
}

} // namespace

void installCrashHandlers()
{
    struct sigaction action{};
    action.sa_handler = &onFatalSignal;
    sigemptyset(&action.sa_mask);
    // The default action is restored once a signal is caught, so the same signal a second time
    // ends the process.
    action.sa_flags = SA_RESETHAND;
    for (int s : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
        sigaction(s, &action, nullptr);
}

void setPartialOutput(const char* path) { partialOutput.store(path); }

} // namespace render
