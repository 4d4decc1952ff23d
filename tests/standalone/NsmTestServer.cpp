// kestu-nsm-server: the part of a session manager the tests need, on liblo.
// It starts a program with NSM_URL pointing at itself, answers its
// announcement, and then does what its standard input says, one command a
// line, printing what happened:
//
//   open PATH CLIENT_ID   send /nsm/client/open, wait for the reply
//   save                  send /nsm/client/save, wait for the reply
//   expect dirty|clean    wait until the program last said so
//   quit                  SIGTERM, as session managers quit their clients
//
// usage: kestu-nsm-server PROGRAM [ARGS...] < commands
// Exits non-zero at the first command that fails or times out.

#include <lo/lo.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

struct State {
    bool announced = false;
    std::string announcedName;
    std::string capabilities;
    std::string replyTo;   // the path of the last /reply
    std::string errorTo;   // the path of the last /error
    std::string dirty;     // "dirty" or "clean", as last said
    lo_address client = nullptr;
};

int onAnnounce(const char*, const char*, lo_arg** argv, int argc, lo_message message, void* data)
{
    auto& state = *static_cast<State*>(data);
    if (argc >= 2) {
        state.announcedName = &argv[0]->s;
        state.capabilities = &argv[1]->s;
    }
    const lo_address from = lo_message_get_source(message);
    state.client = lo_address_new_from_url(lo_address_get_url(from));
    state.announced = true;
    lo_send(state.client, "/reply", "ssss", "/nsm/server/announce", "welcome", "kestu-nsm-server", ":server-control:");
    return 0;
}

int onReply(const char*, const char*, lo_arg** argv, int argc, lo_message, void* data)
{
    if (argc >= 1)
        static_cast<State*>(data)->replyTo = &argv[0]->s;
    return 0;
}

int onError(const char*, const char*, lo_arg** argv, int argc, lo_message, void* data)
{
    if (argc >= 1)
        static_cast<State*>(data)->errorTo = &argv[0]->s;
    return 0;
}

int onDirty(const char* path, const char*, lo_arg**, int, lo_message, void* data)
{
    static_cast<State*>(data)->dirty = std::strstr(path, "is_dirty") != nullptr ? "dirty" : "clean";
    return 0;
}

template <class Done>
bool waitFor(lo_server server, Done done, int seconds = 10)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        lo_server_recv_noblock(server, 50);
    }
    return true;
}

int fail(const std::string& what)
{
    std::printf("FAILED: %s\n", what.c_str());
    std::fflush(stdout);
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: kestu-nsm-server PROGRAM [ARGS...] < commands\n");
        return 2;
    }
    State state;
    lo_server server = lo_server_new_with_proto(nullptr, LO_UDP, nullptr);
    if (server == nullptr)
        return fail("no OSC server");
    lo_server_add_method(server, "/nsm/server/announce", nullptr, onAnnounce, &state);
    lo_server_add_method(server, "/reply", nullptr, onReply, &state);
    lo_server_add_method(server, "/error", nullptr, onError, &state);
    lo_server_add_method(server, "/nsm/client/is_dirty", nullptr, onDirty, &state);
    lo_server_add_method(server, "/nsm/client/is_clean", nullptr, onDirty, &state);

    char* url = lo_server_get_url(server);
    ::setenv("NSM_URL", url, 1);
    std::free(url);
    pid_t child = 0;
    if (posix_spawn(&child, argv[1], nullptr, nullptr, argv + 1, environ) != 0)
        return fail(std::string("cannot start ") + argv[1]);
    if (!waitFor(server, [&] { return state.announced; }))
        return fail("no announcement");
    std::printf("announced %s %s\n", state.announcedName.c_str(), state.capabilities.c_str());
    std::fflush(stdout);

    for (std::string line; std::getline(std::cin, line);) {
        std::istringstream words(line);
        std::string command;
        words >> command;
        if (command == "open" || command == "save") {
            const std::string path = "/nsm/client/" + command;
            state.replyTo.clear();
            state.errorTo.clear();
            if (command == "open") {
                std::string prefix, id;
                words >> prefix >> id;
                lo_send(state.client, path.c_str(), "sss", prefix.c_str(), "Kestu", id.c_str());
            } else {
                lo_send(state.client, path.c_str(), "");
            }
            if (!waitFor(server, [&] { return state.replyTo == path || state.errorTo == path; }))
                return fail("no answer to " + path);
            if (state.errorTo == path)
                return fail(path + " answered with an error");
            std::printf("%s done\n", command.c_str());
        } else if (command == "expect") {
            std::string wanted;
            words >> wanted;
            if (!waitFor(server, [&] { return state.dirty == wanted; }))
                return fail("the program did not say it is " + wanted + " (last: " + state.dirty + ")");
            std::printf("%s\n", wanted.c_str());
        } else if (command == "quit") {
            ::kill(child, SIGTERM);
            int status = 0;
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (::waitpid(child, &status, WNOHANG) == 0) {
                if (std::chrono::steady_clock::now() > deadline) {
                    ::kill(child, SIGKILL);
                    return fail("the program did not quit");
                }
                ::usleep(20000);
            }
            std::printf("quit %d\n", WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
            child = 0;
        }
        std::fflush(stdout);
    }
    if (child != 0) {
        ::kill(child, SIGTERM);
        ::waitpid(child, nullptr, 0);
    }
    lo_server_free(server);
    return 0;
}
