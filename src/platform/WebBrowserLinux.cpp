#include "platform/WebBrowser.h"

#include "platform/ChildProgramLinux.h"

namespace platform {
namespace {

// xdg-open asks the desktop for the user's browser; it may keep running as
// long as the browser does, so it is started detached and never waited for.
class DesktopWebBrowser : public WebBrowser {
public:
    void open(const std::string& address) override
    {
        if (!isWebAddress(address))
            return;
        const std::string handler = findProgramOnPath("xdg-open");
        if (!handler.empty())
            startDetachedProgram(handler, {address});
    }
};

} // namespace

WebBrowser& systemWebBrowser()
{
    static DesktopWebBrowser browser;
    return browser;
}

} // namespace platform
