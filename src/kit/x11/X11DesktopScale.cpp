#include "kit/x11/X11DesktopScale.h"

#include "kit/NativeWindow.h"

#include <X11/Xlib.h>

#include <cmath>
#include <cstdlib>
#include <string>

namespace kit::x11 {

namespace {

std::optional<float> positiveNumber(std::string_view text)
{
    const std::string copy(text);
    char* end = nullptr;
    const float value = std::strtof(copy.c_str(), &end);
    if (end == copy.c_str() || !std::isfinite(value) || value <= 0.0f)
        return std::nullopt;
    return value;
}

} // namespace

std::optional<float> scaleFromEnvironment(const char* gdkScale, const char* qtScaleFactor)
{
    if (gdkScale != nullptr && *gdkScale != '\0')
        if (const auto scale = positiveNumber(gdkScale))
            return scale;
    if (qtScaleFactor != nullptr && *qtScaleFactor != '\0')
        if (const auto scale = positiveNumber(qtScaleFactor))
            return scale;
    return std::nullopt;
}

std::optional<float> scaleFromXResources(std::string_view resources)
{
    // One "name:\tvalue" a line, as xrdb leaves them in RESOURCE_MANAGER.
    constexpr std::string_view name = "Xft.dpi:";
    std::size_t start = 0;
    while (start < resources.size()) {
        std::size_t end = resources.find('\n', start);
        if (end == std::string_view::npos)
            end = resources.size();
        const std::string_view line = resources.substr(start, end - start);
        if (line.substr(0, name.size()) == name) {
            if (const auto dpi = positiveNumber(line.substr(name.size())))
                return *dpi / 96.0f;
            return std::nullopt;
        }
        start = end + 1;
    }
    return std::nullopt;
}

} // namespace kit::x11

namespace kit {

float systemDesktopScale(void*)
{
    if (const auto scale = x11::scaleFromEnvironment(std::getenv("GDK_SCALE"), std::getenv("QT_SCALE_FACTOR")))
        return *scale;
    // A connection of its own for one question: the host's may be busy in
    // another thread, and the editor's own is not open yet.
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return 1.0f;
    std::optional<float> scale;
    if (const char* resources = XResourceManagerString(display))
        scale = x11::scaleFromXResources(resources);
    XCloseDisplay(display);
    return scale.value_or(1.0f);
}

} // namespace kit
