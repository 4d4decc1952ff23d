#pragma once

#include <optional>
#include <string_view>

namespace kit::x11 {

// The scale a Linux desktop asks of applications, first that applies:
// GDK_SCALE or QT_SCALE_FACTOR where set (a user's explicit choice for its
// programs), else Xft.dpi of the X resources over the standard 96.
// Nothing when none of them gives a usable number.
std::optional<float> scaleFromEnvironment(const char* gdkScale, const char* qtScaleFactor);
std::optional<float> scaleFromXResources(std::string_view resources);

} // namespace kit::x11
