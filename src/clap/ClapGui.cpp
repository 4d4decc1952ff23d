// The synth's own editor, embedded in the window the host gives, at its one size.

#include "clap/ClapPlugin.h"

#include "plugin/kestu.h"

#include <cstring>

namespace {

#ifdef _WIN32
constexpr const char* nativeApi = CLAP_WINDOW_API_WIN32;
#else
constexpr const char* nativeApi = CLAP_WINDOW_API_X11;
#endif

} // namespace

bool ClapPlugin::guiApiSupported(const char* api, bool floating) const
{
    return !floating && api != nullptr && std::strcmp(api, nativeApi) == 0 && synth != nullptr &&
           synth->getEditor() != nullptr;
}

bool ClapPlugin::guiCreate(const char* api, bool floating)
{
    KESTU_CLAP_MAIN_THREAD();
    if (guiCreated || !guiApiSupported(api, floating))
        return false;
    guiCreated = true;
    registerIdleTimer();
    return true;
}

void ClapPlugin::guiDestroy()
{
    closeEditorWindow();
    if (guiCreated)
        unregisterIdleTimer();
    guiCreated = false;
}

void ClapPlugin::closeEditorWindow()
{
    if (!editorOpen)
        return;
    if (vst::AEffEditor* editor = synth->getEditor())
        editor->close();
    editorOpen = false;
}

// The host's scale goes where every format's goes; the size the host asks for
// next, and the open window (rebuilt at its next idle), follow it.
bool ClapPlugin::guiSetScale(double scale)
{
    KESTU_CLAP_MAIN_THREAD();
    vst::AEffEditor* editor = guiCreated ? synth->getEditor() : nullptr;
    if (editor == nullptr || !(scale > 0.0))
        return false;
    editor->setScale(static_cast<float>(scale));
    return true;
}

bool ClapPlugin::guiSize(std::uint32_t& width, std::uint32_t& height)
{
    vst::AEffEditor* editor = guiCreated ? synth->getEditor() : nullptr;
    vst::ERect* rect = nullptr;
    if (editor == nullptr || !editor->getRect(&rect) || rect == nullptr)
        return false;
    // The editor's rectangle names its last pixel column and row, as VST 2.x
    // hosts have always read it; its window is one pixel wider and taller.
    width = static_cast<std::uint32_t>(rect->right - rect->left + 1);
    height = static_cast<std::uint32_t>(rect->bottom - rect->top + 1);
    return true;
}

bool ClapPlugin::guiSetParent(const clap_window_t* window)
{
    KESTU_CLAP_MAIN_THREAD();
    vst::AEffEditor* editor = guiCreated ? synth->getEditor() : nullptr;
    if (editor == nullptr || window == nullptr || window->api == nullptr || std::strcmp(window->api, nativeApi) != 0)
        return false;
    // A second parent moves the editor: the old window goes first.
    closeEditorWindow();
#ifdef _WIN32
    void* parent = window->win32;
#else
    void* parent = reinterpret_cast<void*>(static_cast<std::uintptr_t>(window->x11));
#endif
    if (parent == nullptr)
        return false;
    editorOpen = editor->open(parent);
    return editorOpen;
}

// The editor is a child of the host's window, which the host shows and hides.
bool ClapPlugin::guiShow() { return editorOpen; }
bool ClapPlugin::guiHide() { return editorOpen; }
