#pragma once

#include <vector>

// The X11 windows inside a parent window, so the window the editor just
// made there can be told to the host, which looks at its size.
class ChildWindows {
public:
    explicit ChildWindows(unsigned long parent);
    // A child that was not there before, or the parent itself when none is.
    unsigned long newChild(unsigned long parent) const;

    // The size a window has on the server; false when it cannot be read.
    static bool sizeOf(unsigned long window, int& width, int& height);
    // Tells whoever embeds the window (suil, a host's own X11 container)
    // that it has exactly this size, through its normal size hints.
    static void holdSize(unsigned long window, int width, int height);

private:
    std::vector<unsigned long> children;
};
