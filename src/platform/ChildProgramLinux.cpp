#include "platform/ChildProgramLinux.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace platform {
namespace {

// How long a program that closed its output may take to end before it is
// stopped: our dialog programs print their answer as they exit.
constexpr auto lingerLimit = std::chrono::seconds(5);

// argv for the spawn calls; the strings stay owned by the caller's vector.
std::vector<char*> argumentVector(const std::string& program, const std::vector<std::string>& arguments)
{
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 2);
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    return argv;
}

// The signal state of a freshly started program: the host may block or
// ignore signals (SIGCHLD, SIGPIPE) that a dialog program needs.
class FreshSignals {
public:
    FreshSignals()
    {
        posix_spawnattr_init(&attributes);
        sigset_t none;
        sigemptyset(&none);
        sigset_t all;
        sigfillset(&all);
        posix_spawnattr_setsigmask(&attributes, &none);
        posix_spawnattr_setsigdefault(&attributes, &all);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    }
    ~FreshSignals() { posix_spawnattr_destroy(&attributes); }
    FreshSignals(const FreshSignals&) = delete;
    FreshSignals& operator=(const FreshSignals&) = delete;

    posix_spawnattr_t attributes;
};

// Standard input and error from /dev/null, `output` (or /dev/null when
// negative) as standard output, and none of the host's other descriptors.
class ChildFiles {
public:
    explicit ChildFiles(int output)
    {
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        if (output >= 0)
            posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO);
        else
            posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    }
    ~ChildFiles() { posix_spawn_file_actions_destroy(&actions); }
    ChildFiles(const ChildFiles&) = delete;
    ChildFiles& operator=(const ChildFiles&) = delete;

    posix_spawn_file_actions_t actions;
};

enum class ChildState { running, ended, gone };

// One look at the child without waiting. `gone` means the host reaped it
// (its own SIGCHLD handler, or SIGCHLD ignored): it has ended, status unknown.
ChildState pollChild(pid_t child, int& status)
{
    for (;;) {
        const pid_t result = waitpid(child, &status, WNOHANG);
        if (result == child)
            return ChildState::ended;
        if (result == 0)
            return ChildState::running;
        if (errno != EINTR)
            return ChildState::gone;
    }
}

// Waits for a child that should be ending anyway; stops it when it lingers.
ChildState reap(pid_t child, int& status)
{
    const auto deadline = std::chrono::steady_clock::now() + lingerLimit;
    for (;;) {
        const ChildState state = pollChild(child, status);
        if (state != ChildState::running)
            return state;
        if (std::chrono::steady_clock::now() >= deadline)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(child, SIGKILL);
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR)
            return ChildState::gone;
    }
    return ChildState::ended;
}

// Reads what is waiting in the pipe. False at end of file.
bool drain(int pipe, ProgramOutput& output, std::size_t limit)
{
    char buffer[4096];
    for (;;) {
        const ssize_t count = read(pipe, buffer, sizeof buffer);
        if (count == 0)
            return false;
        if (count < 0)
            return errno == EINTR || errno == EAGAIN;
        const std::size_t room = limit - std::min(limit, output.standardOutput.size());
        if (static_cast<std::size_t>(count) > room)
            output.truncated = true;
        output.standardOutput.append(buffer, std::min(room, static_cast<std::size_t>(count)));
    }
}

// setsid from its fixed places: PATH is the user's, and may be anything.
std::string detachingStarter()
{
    for (const char* candidate : {"/usr/bin/setsid", "/bin/setsid"})
        if (access(candidate, X_OK) == 0)
            return candidate;
    return {};
}

} // namespace

std::string findProgramOnPath(const std::string& name)
{
    const char* path = std::getenv("PATH");
    if (path == nullptr || name.empty() || name.find('/') != std::string::npos)
        return {};
    const std::string folders = path;
    std::size_t start = 0;
    while (start <= folders.size()) {
        std::size_t end = folders.find(':', start);
        if (end == std::string::npos)
            end = folders.size();
        // An empty entry would mean the current folder: never look there.
        if (end > start && folders[start] == '/') {
            const std::string candidate = folders.substr(start, end - start) + "/" + name;
            struct stat info {};
            if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(candidate.c_str(), X_OK) == 0)
                return candidate;
        }
        start = end + 1;
    }
    return {};
}

ProgramOutput runProgram(const std::string& program, const std::vector<std::string>& arguments,
                         const std::function<void(pid_t)>& whileRunning, std::size_t outputLimit)
{
    ProgramOutput output;
    int pipeEnds[2];
    // Close-on-exec, so a program another thread starts meanwhile cannot
    // keep our pipe open.
    if (pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0)
        return output;

    pid_t child = 0;
    int failed = 0;
    {
        FreshSignals signals;
        ChildFiles files(pipeEnds[1]);
        std::vector<char*> argv = argumentVector(program, arguments);
        failed = posix_spawn(&child, program.c_str(), &files.actions, &signals.attributes, argv.data(), environ);
    }
    close(pipeEnds[1]);
    if (failed != 0) {
        close(pipeEnds[0]);
        return output;
    }
    output.started = true;

    // Read until the output ends or the child does; a program that hands its
    // output to a lingering descendant must not keep us here.
    int status = 0;
    ChildState state = ChildState::running;
    for (;;) {
        pollfd watch{pipeEnds[0], POLLIN, 0};
        const int ready = poll(&watch, 1, state == ChildState::running ? 50 : 0);
        if (ready < 0 && errno != EINTR)
            break;
        if (ready > 0 && !drain(pipeEnds[0], output, outputLimit))
            break;
        if (ready == 0 && state != ChildState::running)
            break;
        if (state == ChildState::running)
            state = pollChild(child, status);
        if (state == ChildState::running && whileRunning)
            whileRunning(child);
    }
    close(pipeEnds[0]);
    if (state == ChildState::running)
        state = reap(child, status);

    output.exitedOk = state == ChildState::gone || (WIFEXITED(status) && WEXITSTATUS(status) == 0);
    return output;
}

bool startDetachedProgram(const std::string& program, const std::vector<std::string>& arguments)
{
    // Detaching takes a process in between that starts the program and ends
    // at once. That process is util-linux's setsid with --fork, not a fork
    // of our own: copying a host's large, many-threaded process for it is
    // what hosts ask plug-ins never to do.
    const std::string detacher = detachingStarter();
    if (detacher.empty() || access(program.c_str(), X_OK) != 0)
        return false;
    std::vector<std::string> starterArguments{"--fork", program};
    starterArguments.insert(starterArguments.end(), arguments.begin(), arguments.end());

    pid_t starter = 0;
    int failed = 0;
    {
        FreshSignals signals;
        ChildFiles files(-1);
        std::vector<char*> argv = argumentVector(detacher, starterArguments);
        failed = posix_spawn(&starter, detacher.c_str(), &files.actions, &signals.attributes, argv.data(), environ);
    }
    if (failed != 0)
        return false;
    int status = 0;
    while (waitpid(starter, &status, 0) < 0) {
        if (errno != EINTR)
            return true; // reaped by the host; the start itself went ahead
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace platform
