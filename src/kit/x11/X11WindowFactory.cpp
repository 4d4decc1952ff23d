#include "kit/NativeWindow.h"
#include "kit/x11/X11Window.h"

namespace kit {

// Every face hands over its host's parent window as an X window id.
std::unique_ptr<NativeWindow> openSystemWindow(void* parent, int width, int height, WindowListener& listener)
{
    if (parent == nullptr)
        return nullptr;
    std::shared_ptr<X11Connection> connection = X11Connection::open();
    if (!connection)
        return nullptr;
    return X11Window::openChild(std::move(connection), static_cast<Window>(reinterpret_cast<std::uintptr_t>(parent)),
                                width, height, listener);
}

} // namespace kit
