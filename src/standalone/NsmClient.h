#pragma once

#include <lo/lo.h>

#include <functional>
#include <string>

namespace standalone {

// The program's side of the session manager protocol that NSM, RaySession
// and Agordejo speak over OSC: announce, open, save, dirty and clean. The
// server quits its clients with SIGTERM, which the program handles itself.
// Everything runs on the main thread: poll() reads what arrived.
class NsmClient {
public:
    struct Session {
        std::string path;      // the prefix the client keeps its files under
        std::string clientId;  // unique in the session: the JACK client name
        std::string displayName;
    };
    // Answers an empty text when done, else what went wrong.
    using OpenHandler = std::function<std::string(const Session&)>;
    using SaveHandler = std::function<std::string()>;

    // The server's address from NSM_URL; empty when no session manager
    // started the program.
    static std::string serverUrl();

    NsmClient(OpenHandler open, SaveHandler save);
    ~NsmClient();
    NsmClient(const NsmClient&) = delete;
    NsmClient& operator=(const NsmClient&) = delete;

    // Sends the announcement; false (`message` set) when the address cannot
    // be used.
    bool announce(const std::string& url, const char* executable, std::string& message);
    // Handles what the server sent, waiting up to `timeoutMs` for the first.
    void poll(int timeoutMs = 0);

    bool isOpen() const { return opened_; }
    // The server refused the announcement: the program runs on its own.
    bool wasRefused() const { return refused_; }
    const std::string& refusal() const { return refusal_; }

    // Tells the server whether there are unsaved changes; sent only when it
    // changes.
    void setDirty(bool dirty);

private:
    static int onOpen(const char*, const char*, lo_arg** argv, int argc, lo_message, void* self);
    static int onSave(const char*, const char*, lo_arg**, int, lo_message, void* self);
    static int onReply(const char*, const char*, lo_arg** argv, int argc, lo_message, void* self);
    static int onError(const char*, const char*, lo_arg** argv, int argc, lo_message, void* self);

    void reply(const char* path, const std::string& error, const char* done);

    OpenHandler open_;
    SaveHandler save_;
    lo_server server_ = nullptr;
    lo_address address_ = nullptr;
    bool opened_ = false;
    bool refused_ = false;
    std::string refusal_;
    int dirty_ = -1; // unknown until first told
};

} // namespace standalone
