#pragma once

#include "kit/NativeWindow.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

// Xlib's display type, named without Xlib's header: its macros (None,
// Bool, Status) clash with GoogleTest's names, so
// this header leaves them out. Window ids and key symbols are plain numbers.
typedef struct _XDisplay Display;

namespace kit::testing {

// What a host does for a plug-in's editor, and what a user does to it, on a
// server of the test's own (XvfbServer): a top-level parent window on the
// host's own connection to embed the editor in, the editor's pixels read back
// from the server, real input sent through XTest, and the host's own X error
// handler, which must never see the editor's errors.
class EmbeddingHost {
public:
    struct Options {
        int x = 40; // the parent's place on the screen
        int y = 30;
        int width = 700;
        int height = 520;
        int depth = 0; // 0: the screen's default visual; 32: an ARGB one
    };

    // Connects to DISPLAY, maps the parent and waits until it shows; nullptr
    // when there is no server or it lacks XTest.
    static std::unique_ptr<EmbeddingHost> open(const Options& options);
    static std::unique_ptr<EmbeddingHost> open() { return open(Options{}); }
    ~EmbeddingHost();

    EmbeddingHost(const EmbeddingHost&) = delete;
    EmbeddingHost& operator=(const EmbeddingHost&) = delete;

    Display* display() const { return display_; }
    std::uintptr_t parent() const { return parent_; }
    // What effEditOpen hands the editor.
    void* parentHandle() const { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(parent_)); }

    // The window the editor made in the parent (its first child), 0 when
    // there is none: what a host sees of an editor it cannot ask.
    std::uintptr_t embeddedWindow() const;

    // X errors that reached the host's handler since it opened: the editor's
    // must all be caught by the editor.
    static int errorsSeen();

    // The pixels of `area` of any window (an editor's systemHandle()), as
    // the server holds them: 0x00RRGGBB, with the alpha byte of a 32-bit
    // window. Empty when the window cannot be read.
    std::vector<std::uint32_t> readPixels(std::uintptr_t window, const PixelRect& area) const;
    // A window's top-left corner on the screen.
    std::pair<int, int> rootPosition(std::uintptr_t window) const;
    // A window's width and height; 0, 0 for one that is gone.
    std::pair<int, int> sizeOf(std::uintptr_t window) const;

    // Input as it comes from the hardware. Positions are relative to
    // `window` (they may lie outside it).
    void movePointer(std::uintptr_t window, int x, int y);
    void pressButton(unsigned button);
    void releaseButton(unsigned button);
    void clickButton(unsigned button);
    void pressKey(unsigned long key); // an X key symbol (XK_a, XK_Shift_L, ...)
    void releaseKey(unsigned long key);
    // Presses `held` in order, taps `key`, releases `held`.
    void tapKey(unsigned long key, const std::vector<unsigned long>& held = {});

    // Waits until the server has handled everything the host sent.
    void sync() const;

    // Runs `idle` (the editor's idle call) and the host's own work until
    // `done` holds; false when `timeout` passed first.
    static bool pumpUntil(const std::function<void()>& idle, const std::function<bool()>& done,
                          std::chrono::milliseconds timeout = std::chrono::milliseconds(10000));

private:
    explicit EmbeddingHost(Display* display);
    unsigned char keycodeFor(unsigned long key);

    Display* display_;
    std::uintptr_t parent_ = 0;
    std::uintptr_t colormap_ = 0;
    std::map<unsigned long, unsigned char> addedKeys_;
};

// How a picture read back from the server differs from the one shown:
// `count` pixels of `area` differ in their colour (alpha is not compared).
struct PixelDifference {
    int count = 0;
    int firstX = -1;
    int firstY = -1;
    std::uint32_t expected = 0;
    std::uint32_t actual = 0;
};

// `actual` holds area.width() × area.height() pixels read from the window,
// `expected` is the whole picture the window showed.
PixelDifference comparePixels(const PixelView& expected, const PixelRect& area,
                              const std::vector<std::uint32_t>& actual);

} // namespace kit::testing
