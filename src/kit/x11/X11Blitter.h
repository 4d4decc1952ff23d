#pragma once

#include "kit/NativeWindow.h"

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

#include <cstdint>
#include <vector>

namespace kit {

// A visual the kit's pixels can be handed to as they are: TrueColor with
// 8 bits per channel in 0x00RRGGBB words (depth 24, or 32 with alpha).
struct X11Visual {
    Visual* visual = nullptr;
    int depth = 0;
};

// Whether `visual` of `depth` takes the kit's pixels unchanged.
bool takesKitPixels(const Visual* visual, int depth);

// Copies parts of the kit's picture onto one window. Through shared memory
// (MIT-SHM) when the server offers it and shares this machine's memory;
// otherwise the rectangle travels in the request (XPutImage), which also
// works over a network. The caller holds an X11ErrorTrap around each call.
class X11Blitter {
public:
    X11Blitter(Display* display, Drawable target, const X11Visual& visual, int width, int height);
    ~X11Blitter();

    X11Blitter(const X11Blitter&) = delete;
    X11Blitter& operator=(const X11Blitter&) = delete;

    void show(const PixelView& picture, const PixelRect& area);
    bool usesSharedMemory() const { return sharedImage_ != nullptr; }

private:
    bool attachSharedImage(const X11Visual& visual);
    void releaseSharedImage();
    void copyRows(const PixelView& picture, const PixelRect& area, std::uint32_t* image, int imageStride) const;

    Display* display_;
    Drawable target_;
    GC gc_;
    int width_;
    int height_;
    // A depth-32 window shows its alpha: the picture's is forced opaque.
    std::uint32_t opaque_;

    XShmSegmentInfo segment_ = {};
    XImage* sharedImage_ = nullptr;

    std::vector<std::uint32_t> pixels_;
    XImage* image_ = nullptr;
};

} // namespace kit
