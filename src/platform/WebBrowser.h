#pragma once

#include <string>

// Showing a web address in the user's browser.

namespace platform {

class WebBrowser {
public:
    virtual ~WebBrowser() = default;

    // Hands the address to the desktop's handler and returns at once,
    // without waiting for the browser. A missing or failing handler shows
    // nothing. Only http and https addresses are opened: anything else
    // could make the handler open a file or run a program.
    virtual void open(const std::string& address) = 0;
};

// The operating system's browser service.
WebBrowser& systemWebBrowser();

// The service the editor uses: the system's unless a test installed its own.
WebBrowser& currentWebBrowser();
void setWebBrowser(WebBrowser* browser); // nullptr restores the system's

// True for an http or https address without spaces or control characters.
bool isWebAddress(const std::string& address);

} // namespace platform
