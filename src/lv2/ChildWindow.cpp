#include "lv2/ChildWindow.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>

namespace {

// A parent the host has already destroyed must not end the host's process
// through Xlib's default error handler.
int ignoreError(Display*, XErrorEvent*) { return 0; }

std::vector<unsigned long> childrenOf(unsigned long parent)
{
    std::vector<unsigned long> result;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return result;
    Window root = 0;
    Window parentOfParent = 0;
    Window* list = nullptr;
    unsigned int count = 0;
    XSync(display, False);
    const auto previous = XSetErrorHandler(ignoreError);
    if (XQueryTree(display, parent, &root, &parentOfParent, &list, &count) != 0 && list != nullptr)
        result.assign(list, list + count);
    if (list != nullptr)
        XFree(list);
    XSync(display, False);
    XSetErrorHandler(previous);
    XCloseDisplay(display);
    return result;
}

} // namespace

ChildWindows::ChildWindows(unsigned long parent) : children(childrenOf(parent)) {}

unsigned long ChildWindows::newChild(unsigned long parent) const
{
    for (unsigned long child : childrenOf(parent))
        if (std::find(children.begin(), children.end(), child) == children.end())
            return child;
    return parent;
}

bool ChildWindows::sizeOf(unsigned long window, int& width, int& height)
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return false;
    XSync(display, False);
    const auto previous = XSetErrorHandler(ignoreError);
    Window root = 0;
    int x = 0;
    int y = 0;
    unsigned int w = 0;
    unsigned int h = 0;
    unsigned int border = 0;
    unsigned int depth = 0;
    const bool known = XGetGeometry(display, window, &root, &x, &y, &w, &h, &border, &depth) != 0;
    XSync(display, False);
    XSetErrorHandler(previous);
    XCloseDisplay(display);
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return known && w > 0 && h > 0;
}

void ChildWindows::askForSize(unsigned long window, int width, int height)
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return;
    XSync(display, False);
    const auto previous = XSetErrorHandler(ignoreError);
    XSizeHints hints{};
    hints.flags = PBaseSize | PMinSize;
    hints.base_width = hints.min_width = width;
    hints.base_height = hints.min_height = height;
    XSetWMNormalHints(display, window, &hints);
    XSync(display, False);
    XSetErrorHandler(previous);
    XCloseDisplay(display);
}
