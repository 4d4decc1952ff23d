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
    // the size it wants and needs at least, through its normal size hints.
    // No largest size: a tiling window manager may give it more room, and
    // the editor then keeps its picture in the top left corner.
    static void askForSize(unsigned long window, int width, int height);

private:
    std::vector<unsigned long> children;
};
