/*
 * Hands out the installed browser service, or the system's while none is installed, and checks
 * whether text is a web address.
 */
#include "platform/WebBrowser.h"

#include <atomic>

namespace platform {
namespace {

std::atomic<WebBrowser*> installedBrowser{nullptr};

bool startsWith(const std::string& text, const char* prefix)
{
    return text.rfind(prefix, 0) == 0;
}

} // namespace

WebBrowser& currentWebBrowser()
{
    WebBrowser* browser = installedBrowser.load();
    return browser != nullptr ? *browser : systemWebBrowser();
}

// Only the pointer is kept, so the browser must outlive its use here.
void setWebBrowser(WebBrowser* browser)
{
    installedBrowser.store(browser);
}

bool isWebAddress(const std::string& address)
{
    const std::size_t schemeLength = startsWith(address, "https://") ? 8 : startsWith(address, "http://") ? 7 : 0;
    if (schemeLength == 0 || address.size() == schemeLength)
        return false;
    for (const char c : address) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= ' ' || byte == 0x7f)
            return false;
    }
    return true;
}

} // namespace platform
