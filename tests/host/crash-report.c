/* Preloaded into a host that a test runs: when the host dies of a signal
 * (an abort from glibc's heap checks, a segmentation fault), the crashing
 * thread's frames are written to standard error, one line each with the
 * module that holds the code, so the test can tell a fault in the host's own
 * code from one in the plug-in's. The signal then takes its default course,
 * so the exit status stays the host's.
 *
 *   crash-report: signal 6
 *   crash-report: frame /usr/lib/x86_64-linux-gnu/libc.so.6 abort
 *   crash-report: frame ? 0x7f...          (code in no loaded module)
 *
 * KESTU_FAKE_HOST_ABORT stands in for the host's faults when the tests'
 * verdicts themselves are tried: "exit" aborts once the host calls exit,
 * after everything it did; "start" aborts before it does anything. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <execinfo.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <ucontext.h>
#include <unistd.h>

static void say(const char* text) {
    size_t left = strlen(text);
    while (left > 0) {
        ssize_t written = write(STDERR_FILENO, text, left);
        if (written <= 0) return;
        text += written;
        left -= (size_t)written;
    }
}

static void report(int signal_number, const ucontext_t* context) {
    char line[1024];
    void* frames[64];
    snprintf(line, sizeof line, "crash-report: signal %d\n", signal_number);
    say(line);
    int count = backtrace(frames, 64);
    /* The frames start in this handler; the interrupted code's begin at the
     * address the signal stopped it at. */
    int first = 0;
#if defined(__x86_64__)
    const void* stopped = (const void*)context->uc_mcontext.gregs[REG_RIP];
    for (int i = 0; i < count; ++i) {
        if (frames[i] == stopped) {
            first = i;
            break;
        }
    }
#else
    (void)context;
#endif
    for (int i = first; i < count; ++i) {
        Dl_info where;
        if (dladdr(frames[i], &where) && where.dli_fname && where.dli_fname[0]) {
            snprintf(line, sizeof line, "crash-report: frame %s %s\n", where.dli_fname,
                     where.dli_sname ? where.dli_sname : "?");
        } else {
            snprintf(line, sizeof line, "crash-report: frame ? %p\n", frames[i]);
        }
        say(line);
    }
}

static void on_fatal_signal(int signal_number, siginfo_t* info, void* context) {
    (void)info;
    report(signal_number, (const ucontext_t*)context);
    /* SA_RESETHAND put the default action back: the same signal now ends the
     * process as it would have without this library. */
    raise(signal_number);
}

static void fake_abort(void) { abort(); }

__attribute__((constructor)) static void install(void) {
    /* backtrace loads libgcc's unwinder on first use, which must not happen
     * inside the handler for the first time. */
    void* warm_up[1];
    backtrace(warm_up, 1);
    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_sigaction = on_fatal_signal;
    action.sa_flags = SA_SIGINFO | SA_RESETHAND | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    const int fatal[] = {SIGABRT, SIGSEGV, SIGBUS, SIGILL, SIGFPE};
    for (size_t i = 0; i < sizeof fatal / sizeof fatal[0]; ++i) sigaction(fatal[i], &action, NULL);

    const char* fake = getenv("KESTU_FAKE_HOST_ABORT");
    if (fake && strcmp(fake, "exit") == 0) atexit(fake_abort);
    if (fake && strcmp(fake, "start") == 0) abort();
}
