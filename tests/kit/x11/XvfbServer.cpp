/*
 * Runs one Xvfb process for the life of an object. Starting looks the program up on PATH, spawns
 * it with the write end of a pipe and blocks until the server writes its display number there, so
 * a returned object names a display that accepts clients. Stopping or destroying the object
 * signals the process and reaps it; destruction then restores DISPLAY if it was changed. DISPLAY
 * belongs to the whole test process, so objects that redirect it must go in reverse order.
 */
#include "kit/x11/XvfbServer.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace kit::testing {

namespace {

std::optional<std::string> programOnPath(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::string folders = path != nullptr ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    // With PATH "/a:/b" the second search finds no colon, so end becomes the length 5, "/b" is
    // tried, and start becomes 6, which ends the loop.
    while (start <= folders.size()) {
        const std::size_t end = std::min(folders.find(':', start), folders.size());
        const std::string candidate = folders.substr(start, end - start) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    return std::nullopt;
}

// The display number Xvfb writes to the -displayfd pipe once it accepts
// clients.
std::optional<int> readDisplayNumber(int fd)
{
    std::string text;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd poller = {fd, POLLIN, 0};
        if (poll(&poller, 1, 100) <= 0)
            continue;
        char buffer[32];
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got <= 0)
            return std::nullopt; // the server ended before it was ready
        text.append(buffer, static_cast<std::size_t>(got));
        if (text.find('\n') != std::string::npos)
            return std::atoi(text.c_str());
    }
    return std::nullopt;
}

void endProcess(pid_t pid)
{
    kill(pid, SIGTERM);
    // Up to 500 waits of 10 ms give the server about five seconds to leave by itself; waitpid also
    // reaps it, so no zombie stays.
    for (int waited = 0; waited < 500; ++waited) {
        if (waitpid(pid, nullptr, WNOHANG) == pid)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

} // namespace

bool XvfbServer::installed()
{
    return programOnPath("Xvfb").has_value();
}

std::unique_ptr<XvfbServer> XvfbServer::start(const Options& options)
{
    const std::optional<std::string> program = programOnPath("Xvfb");
    if (!program)
        return nullptr;
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return nullptr;
    // The server must not inherit the read end; the write end stays inheritable because -displayfd
    // names it by number.
    fcntl(pipeEnds[0], F_SETFD, FD_CLOEXEC);

    const std::string screen =
        std::to_string(options.width) + "x" + std::to_string(options.height) + "x" + std::to_string(options.depth);
    std::vector<std::string> arguments = {*program, "-displayfd", std::to_string(pipeEnds[1]), "-screen", "0",
                                          screen, "-nolisten", "tcp", "-noreset"};
    if (!options.sharedMemory) {
        arguments.push_back("-extension");
        arguments.push_back("MIT-SHM");
    }
    std::vector<char*> argv;
    // argv points into these strings, so arguments must not change until the spawn is done.
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // While this copy of the write end is open, a server that dies early gives no end of file, and
    // the reader would wait out its full deadline.
    close(pipeEnds[1]);
    if (spawned != 0) {
        close(pipeEnds[0]);
        return nullptr;
    }
    const std::optional<int> number = readDisplayNumber(pipeEnds[0]);
    close(pipeEnds[0]);
    if (!number) {
        endProcess(pid);
        return nullptr;
    }
    return std::unique_ptr<XvfbServer>(new XvfbServer(pid, ":" + std::to_string(*number)));
}

XvfbServer::XvfbServer(pid_t pid, std::string displayName) : pid_(pid), displayName_(std::move(displayName))
{
}

XvfbServer::~XvfbServer()
{
    stop();
    if (madeDefault_) {
        if (previousDisplay_)
            setenv("DISPLAY", previousDisplay_->c_str(), 1);
        else
            unsetenv("DISPLAY");
    }
}

void XvfbServer::makeDefault()
{
    // Only the first call saves the old value; a second would save this server's own name.
    if (!madeDefault_) {
        if (const char* previous = std::getenv("DISPLAY"))
            previousDisplay_ = previous;
        madeDefault_ = true;
    }
    setenv("DISPLAY", displayName_.c_str(), 1);
}

void XvfbServer::stop()
{
    if (pid_ > 0)
        endProcess(pid_);
    // Makes a second stop, such as the one from the destructor, do nothing; kill with pid 0 would
    // signal the whole process group.
    pid_ = 0;
}

} // namespace kit::testing
