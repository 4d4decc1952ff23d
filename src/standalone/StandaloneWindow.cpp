#include "standalone/StandaloneWindow.h"

#include "core/Synth.h"
#include "standalone/JackLink.h"
#include "standalone/StatusBar.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>

namespace standalone {

// The window system's side: a connection of the window's own (the editor
// and the bar keep theirs, as in a host), the top-level window and the two
// areas the editor and the bar open their windows in.
struct StandaloneWindow::X11 {
    Display* display = nullptr;
    Window top = 0;
    Window editorArea = 0;
    Window barArea = 0;
    Atom deleteWindow = 0;

    ~X11()
    {
        if (display == nullptr)
            return;
        if (top != 0)
            XDestroyWindow(display, top);
        XCloseDisplay(display);
    }
};

namespace {

void setTitle(Display* display, Window window, const char* title)
{
    XStoreName(display, window, title);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False), utf8, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(title), static_cast<int>(std::char_traits<char>::length(title)));
    XClassHint hint{const_cast<char*>("kestu"), const_cast<char*>("Kestu")};
    XSetClassHint(display, window, &hint);
}

// The panel is drawn at one size; the window manager is told not to stretch it.
void fixSize(Display* display, Window window, int width, int height)
{
    XSizeHints* hints = XAllocSizeHints();
    if (hints == nullptr)
        return;
    hints->flags = PMinSize | PMaxSize;
    hints->min_width = hints->max_width = width;
    hints->min_height = hints->max_height = height;
    XSetWMNormalHints(display, window, hints);
    XFree(hints);
}

} // namespace

std::unique_ptr<StandaloneWindow> StandaloneWindow::open(core::Synth& synth, JackLink& jack)
{
    core::EditorView* editor = synth.editor();
    if (editor == nullptr)
        return nullptr;
    auto x11 = std::make_unique<X11>();
    x11->display = XOpenDisplay(nullptr);
    if (x11->display == nullptr)
        return nullptr;
    int width = 0;
    int height = 0;
    editor->size(width, height);
    // The bar follows the editor's scale, so it reads alike beside the panel.
    const kit::Scale scale = kit::Scale::nearest(static_cast<float>(width) / 633.0f);
    auto bar = std::make_unique<StatusBar>(jack.statusView(), 633, scale);
    const int barHeight = scale.toDevice(StatusBar::height);

    Display* display = x11->display;
    const int screen = DefaultScreen(display);
    x11->top = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, static_cast<unsigned>(width),
                                   static_cast<unsigned>(height + barHeight), 0, 0, BlackPixel(display, screen));
    x11->editorArea = XCreateSimpleWindow(display, x11->top, 0, 0, static_cast<unsigned>(width),
                                          static_cast<unsigned>(height), 0, 0, BlackPixel(display, screen));
    x11->barArea = XCreateSimpleWindow(display, x11->top, 0, height, static_cast<unsigned>(width),
                                       static_cast<unsigned>(barHeight), 0, 0, BlackPixel(display, screen));
    setTitle(display, x11->top, "Kestu");
    fixSize(display, x11->top, width, height + barHeight);
    x11->deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(display, x11->top, &x11->deleteWindow, 1);
    XSelectInput(display, x11->top, StructureNotifyMask);
    XMapWindow(display, x11->editorArea);
    XMapWindow(display, x11->barArea);
    XMapWindow(display, x11->top);
    XSync(display, False);

    if (!editor->open(reinterpret_cast<void*>(static_cast<std::uintptr_t>(x11->editorArea))))
        return nullptr;
    bar->open(reinterpret_cast<void*>(static_cast<std::uintptr_t>(x11->barArea)));
    return std::unique_ptr<StandaloneWindow>(new StandaloneWindow(synth, std::move(x11), std::move(bar)));
}

StandaloneWindow::StandaloneWindow(core::Synth& synth, std::unique_ptr<X11> x11, std::unique_ptr<StatusBar> bar)
    : synth_(synth), x11_(std::move(x11)), bar_(std::move(bar))
{
}

StandaloneWindow::~StandaloneWindow()
{
    // The editor's and the bar's windows are children of ours: they go first.
    if (core::EditorView* editor = synth_.editor())
        editor->close();
    bar_->close();
}

void StandaloneWindow::idle()
{
    Display* display = x11_->display;
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == ClientMessage && static_cast<Atom>(event.xclient.data.l[0]) == x11_->deleteWindow)
            closeRequested_ = true;
    }
    if (core::EditorView* editor = synth_.editor())
        editor->idle();
    // The figures change slowly; twice a second is enough to read them.
    if (++statusTicks_ >= 15) {
        statusTicks_ = 0;
        bar_->update();
    }
    bar_->idle();
}

void StandaloneWindow::showMessage(std::string text)
{
    bar_->showMessage(std::move(text));
}

bool StandaloneWindow::resizeEditor(int width, int height)
{
    layout(width, height);
    return true;
}

void StandaloneWindow::layout(int editorWidth, int editorHeight)
{
    Display* display = x11_->display;
    const int barHeight = bar_->scale().toDevice(StatusBar::height);
    fixSize(display, x11_->top, editorWidth, editorHeight + barHeight);
    XResizeWindow(display, x11_->top, static_cast<unsigned>(editorWidth), static_cast<unsigned>(editorHeight + barHeight));
    XResizeWindow(display, x11_->editorArea, static_cast<unsigned>(editorWidth), static_cast<unsigned>(editorHeight));
    XMoveWindow(display, x11_->barArea, 0, editorHeight);
    XFlush(display);
}

} // namespace standalone
