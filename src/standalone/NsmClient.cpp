#include "standalone/NsmClient.h"

#include <cstdlib>
#include <unistd.h>

namespace standalone {

namespace {

// The protocol's version this client speaks, and its error for "failed".
constexpr int apiMajor = 1;
constexpr int apiMinor = 0;
constexpr int generalError = -1;

} // namespace

std::string NsmClient::serverUrl()
{
    const char* url = std::getenv("NSM_URL");
    return url != nullptr ? url : "";
}

NsmClient::NsmClient(OpenHandler open, SaveHandler save) : open_(std::move(open)), save_(std::move(save)) {}

NsmClient::~NsmClient()
{
    if (address_ != nullptr)
        lo_address_free(address_);
    if (server_ != nullptr)
        lo_server_free(server_);
}

bool NsmClient::announce(const std::string& url, const char* executable, std::string& message)
{
    address_ = lo_address_new_from_url(url.c_str());
    // The server's replies come back to the port the announcement left from.
    server_ = lo_server_new_with_proto(nullptr, address_ != nullptr ? lo_address_get_protocol(address_) : LO_UDP, nullptr);
    if (address_ == nullptr || server_ == nullptr) {
        message = "the session manager's address \"" + url + "\" cannot be used";
        return false;
    }
    lo_server_add_method(server_, "/nsm/client/open", "sss", &NsmClient::onOpen, this);
    lo_server_add_method(server_, "/nsm/client/save", "", &NsmClient::onSave, this);
    lo_server_add_method(server_, "/reply", nullptr, &NsmClient::onReply, this);
    lo_server_add_method(server_, "/error", nullptr, &NsmClient::onError, this);
    // ":dirty:" the program reports unsaved changes; it has no optional
    // window to hide, so it claims no more.
    if (lo_send_from(address_, server_, LO_TT_IMMEDIATE, "/nsm/server/announce", "sssiii", "Kestu", ":dirty:",
                     executable, apiMajor, apiMinor, static_cast<int>(::getpid())) < 0) {
        message = "the session manager at \"" + url + "\" cannot be reached";
        return false;
    }
    return true;
}

void NsmClient::poll(int timeoutMs)
{
    if (server_ == nullptr)
        return;
    while (lo_server_recv_noblock(server_, timeoutMs) > 0)
        timeoutMs = 0;
}

void NsmClient::setDirty(bool dirty)
{
    if (!opened_ || dirty_ == static_cast<int>(dirty))
        return;
    dirty_ = dirty;
    lo_send_from(address_, server_, LO_TT_IMMEDIATE, dirty ? "/nsm/client/is_dirty" : "/nsm/client/is_clean", "");
}

void NsmClient::reply(const char* path, const std::string& error, const char* done)
{
    if (error.empty())
        lo_send_from(address_, server_, LO_TT_IMMEDIATE, "/reply", "ss", path, done);
    else
        lo_send_from(address_, server_, LO_TT_IMMEDIATE, "/error", "sis", path, generalError, error.c_str());
}

int NsmClient::onOpen(const char*, const char*, lo_arg** argv, int argc, lo_message, void* self)
{
    auto* client = static_cast<NsmClient*>(self);
    if (argc < 3)
        return 0;
    const Session session{&argv[0]->s, &argv[2]->s, &argv[1]->s};
    const std::string error = client->open_(session);
    client->opened_ = error.empty() || client->opened_;
    client->reply("/nsm/client/open", error, "Kestu's state is open");
    if (error.empty()) {
        client->dirty_ = -1;
        client->setDirty(false);
    }
    return 0;
}

int NsmClient::onSave(const char*, const char*, lo_arg**, int, lo_message, void* self)
{
    auto* client = static_cast<NsmClient*>(self);
    const std::string error = client->save_();
    client->reply("/nsm/client/save", error, "Kestu's state is saved");
    if (error.empty())
        client->setDirty(false);
    return 0;
}

int NsmClient::onReply(const char*, const char*, lo_arg**, int, lo_message, void*)
{
    // The server took the announcement; the session to open follows.
    return 0;
}

int NsmClient::onError(const char*, const char* types, lo_arg** argv, int argc, lo_message, void* self)
{
    auto* client = static_cast<NsmClient*>(self);
    if (argc >= 3 && types[0] == 's' && std::string(&argv[0]->s) == "/nsm/server/announce") {
        client->refused_ = true;
        client->refusal_ = types[2] == 's' ? &argv[2]->s : "refused";
    }
    return 0;
}

} // namespace standalone
