#include "platform/SystemMessage.h"

#include <cstdio>
#include <windows.h>

namespace platform {

void showSystemMessage(const char* caption, const std::string& text)
{
    // No owner and system-modal: the box stays above every window, whichever
    // host window has the focus.
    if (MessageBoxA(nullptr, text.c_str(), caption, MB_OK | MB_SYSTEMMODAL) != 0)
        return;
    // No box could be shown (no desktop, as for a service): the text is not lost.
    std::fprintf(stderr, "%s\n%s\n", caption, text.c_str());
    std::fflush(stderr);
}

} // namespace platform
