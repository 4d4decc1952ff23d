#include "platform/WebBrowser.h"

#include <windows.h>
#include <shellapi.h>

namespace platform {
namespace {

// The shell's "open" of an address starts the user's browser and returns
// without waiting for it.
class ShellWebBrowser : public WebBrowser {
public:
    void open(const std::string& address) override
    {
        if (!isWebAddress(address))
            return;
        ShellExecuteA(nullptr, "open", address.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    }
};

} // namespace

WebBrowser& systemWebBrowser()
{
    static ShellWebBrowser browser;
    return browser;
}

} // namespace platform
