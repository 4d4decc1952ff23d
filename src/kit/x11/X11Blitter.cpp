/*
 * Copies parts of a picture to an X drawable, through memory shared with the server when that can
 * be set up and through an ordinary XImage otherwise. The constructor makes the choice once,
 * leaving at most one of sharedImage_ and image_ set, and show follows it. Both images are as
 * large as the width and height given, so a pixel has the same coordinates in picture, image and
 * target. If neither could be made, show draws nothing.
 */
#include "kit/x11/X11Blitter.h"

#include "kit/x11/X11ErrorTrap.h"

#include <X11/Xutil.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cstring>
#include <string_view>

namespace kit {

namespace {

// Shared memory needs the server on this machine. A display name with a
// host part ("remote:0", not "unix:0") reaches it over the network, where
// attaching would fail anyway; not trying saves the round trip.
bool serverIsLocal(Display* display)
{
    const std::string_view name = DisplayString(display);
    // Searches from the right, since a socket path used as the host part may contain colons
    // itself. ":0" leaves an empty host, which counts as local.
    const std::size_t colon = name.rfind(':');
    const std::string_view host = name.substr(0, colon == std::string_view::npos ? 0 : colon);
    return host.empty() || host == "unix" || host.starts_with('/');
}

PixelRect clipped(const PixelRect& area, int width, int height)
{
    return {std::max(area.left, 0), std::max(area.top, 0), std::min(area.right, width),
            std::min(area.bottom, height)};
}

} // namespace

// Accepts only visuals whose pixel is a word laid out as 0xRRGGBB, so rows can be copied without
// converting colours.
bool takesKitPixels(const Visual* visual, int depth)
{
    return visual != nullptr && visual->c_class == TrueColor && (depth == 24 || depth == 32)
        && visual->red_mask == 0xff0000 && visual->green_mask == 0xff00 && visual->blue_mask == 0xff;
}

// At depth 32 the top byte is alpha, so opaque_ holds the bits that force it to full; at other
// depths it is 0 and the rows are copied untouched.
X11Blitter::X11Blitter(Display* display, Drawable target, const X11Visual& visual, int width, int height)
    : display_(display), target_(target), gc_(XCreateGC(display, target, 0, nullptr)), width_(width),
      height_(height), opaque_(visual.depth == 32 ? 0xff000000u : 0u)
{
    if (attachSharedImage(visual))
        return;
    pixels_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    image_ = XCreateImage(display_, visual.visual, static_cast<unsigned>(visual.depth), ZPixmap, 0,
                          reinterpret_cast<char*>(pixels_.data()), static_cast<unsigned>(width),
                          static_cast<unsigned>(height), 32, width * 4);
    if (image_ != nullptr) {
        // The words are in this machine's byte order; Xlib converts them
        // for a server of the other order.
        image_->byte_order = LSBFirst;
        // A server may pack depth 24 into three bytes per pixel, which the copied words would not
        // fit. The data pointer is cleared first because XDestroyImage would free memory that
        // belongs to pixels_.
        if (image_->bits_per_pixel != 32) {
            image_->data = nullptr;
            XDestroyImage(image_);
            image_ = nullptr;
        }
    }
}

X11Blitter::~X11Blitter()
{
    releaseSharedImage();
    if (image_ != nullptr) {
        image_->data = nullptr; // the vector owns the pixels
        XDestroyImage(image_);
    }
    XFreeGC(display_, gc_);
}

// Returns true with sharedImage_ ready for use, or false with it null again and all that was
// acquired given back, so that the constructor can fall back to image_.
bool X11Blitter::attachSharedImage(const X11Visual& visual)
{
    if (!serverIsLocal(display_) || !XShmQueryExtension(display_))
        return false;
    sharedImage_ = XShmCreateImage(display_, visual.visual, static_cast<unsigned>(visual.depth), ZPixmap,
                                   nullptr, &segment_, static_cast<unsigned>(width_),
                                   static_cast<unsigned>(height_));
    if (sharedImage_ == nullptr)
        return false;
    if (sharedImage_->bits_per_pixel != 32) {
        XDestroyImage(sharedImage_);
        sharedImage_ = nullptr;
        return false;
    }
    // Uses the row length Xlib chose for the image, which may be longer than width_ * 4.
    const std::size_t bytes = static_cast<std::size_t>(sharedImage_->bytes_per_line) * static_cast<std::size_t>(height_);
    segment_.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (segment_.shmid < 0) {
        XDestroyImage(sharedImage_);
        sharedImage_ = nullptr;
        return false;
    }
    segment_.shmaddr = static_cast<char*>(shmat(segment_.shmid, nullptr, 0));
    sharedImage_->data = segment_.shmaddr;
    segment_.readOnly = False;

    bool attached = false;
    // shmat reports failure as the address -1, not as null.
    if (segment_.shmaddr != reinterpret_cast<char*>(-1)) {
        // An attach refused by the server comes back later as an X error, so the trap must wait
        // for the server's answer before success is known. That also means the server has attached
        // before the segment is marked for removal.
        X11ErrorTrap trap(display_);
        XShmAttach(display_, &segment_);
        attached = !trap.syncFailed();
    }
    // Marked for removal at once: the system frees the segment when the
    // last user detaches, even if the host crashes before we do.
    shmctl(segment_.shmid, IPC_RMID, nullptr);
    if (attached)
        return true;

    if (segment_.shmaddr != reinterpret_cast<char*>(-1))
        shmdt(segment_.shmaddr);
    sharedImage_->data = nullptr;
    XDestroyImage(sharedImage_);
    sharedImage_ = nullptr;
    return false;
}

void X11Blitter::releaseSharedImage()
{
    if (sharedImage_ == nullptr)
        return;
    // Runs in the reverse order of the setup and needs the display connection still open.
    XShmDetach(display_, &segment_);
    // The server must have let go before the memory goes.
    XSync(display_, False);
    shmdt(segment_.shmaddr);
    sharedImage_->data = nullptr;
    XDestroyImage(sharedImage_);
    sharedImage_ = nullptr;
}

// The stride is counted in pixels, not bytes, and area must already be clipped to both picture and
// image, as no bounds are checked here.
void X11Blitter::copyRows(const PixelView& picture, const PixelRect& area, std::uint32_t* image, int imageStride) const
{
    for (int y = area.top; y < area.bottom; ++y) {
        const std::uint32_t* from = picture.pixels + static_cast<std::ptrdiff_t>(y) * picture.stride + area.left;
        std::uint32_t* to = image + static_cast<std::ptrdiff_t>(y) * imageStride + area.left;
        if (opaque_ == 0)
            std::memcpy(to, from, static_cast<std::size_t>(area.width()) * sizeof(std::uint32_t));
        else
            for (int x = 0; x < area.width(); ++x)
                to[x] = from[x] | opaque_;
    }
}

void X11Blitter::show(const PixelView& picture, const PixelRect& requested)
{
    if (picture.pixels == nullptr)
        return;
    // Clips to the image first and then to the picture, so neither is accessed outside its bounds.
    const PixelRect area = clipped(clipped(requested, width_, height_), picture.width, picture.height);
    if (area.isEmpty())
        return;
    if (sharedImage_ != nullptr) {
        copyRows(picture, area, reinterpret_cast<std::uint32_t*>(sharedImage_->data), sharedImage_->bytes_per_line / 4);
        XShmPutImage(display_, target_, gc_, sharedImage_, area.left, area.top, area.left, area.top,
                     static_cast<unsigned>(area.width()), static_cast<unsigned>(area.height()), False);
        // The next show writes into the same memory: wait until the server
        // has read this one.
        XSync(display_, False);
    } else if (image_ != nullptr) {
        // XPutImage copies the pixels into the request, so unlike the shared path this needs no
        // wait before the buffer is written again.
        copyRows(picture, area, pixels_.data(), width_);
        XPutImage(display_, target_, gc_, image_, area.left, area.top, area.left, area.top,
                  static_cast<unsigned>(area.width()), static_cast<unsigned>(area.height()));
    }
}

} // namespace kit
