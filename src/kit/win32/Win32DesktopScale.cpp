#include "kit/NativeWindow.h"

#include <windows.h>

namespace kit {

float systemDesktopScale(void* parent)
{
    // GetDpiForWindow knows per-monitor settings (Windows 10 and later); older
    // systems have one DPI for the whole desktop.
    using DpiForWindow = UINT(WINAPI*)(HWND);
    const HMODULE user32 = GetModuleHandleW(L"user32.dll");
    const auto dpiForWindow =
        user32 != nullptr ? reinterpret_cast<DpiForWindow>(
                                reinterpret_cast<void*>(GetProcAddress(user32, "GetDpiForWindow")))
                          : nullptr;
    UINT dpi = 0;
    if (dpiForWindow != nullptr && parent != nullptr)
        dpi = dpiForWindow(static_cast<HWND>(parent));
    if (dpi == 0) {
        if (HDC screen = GetDC(nullptr)) {
            dpi = static_cast<UINT>(GetDeviceCaps(screen, LOGPIXELSX));
            ReleaseDC(nullptr, screen);
        }
    }
    return dpi > 0 ? static_cast<float>(dpi) / 96.0f : 1.0f;
}

} // namespace kit
