// The synth's own editor, embedded in the window the host gives, at its one size.

#include "clap/ClapFace.h"

#include "core/Synth.h"

#include <cstring>

namespace {

#ifdef _WIN32
constexpr const char* nativeApi = CLAP_WINDOW_API_WIN32;
#else
constexpr const char* nativeApi = CLAP_WINDOW_API_X11;
#endif

} // namespace

bool ClapFace::guiApiSupported(const char* api, bool floating) const
{
    return !floating && api != nullptr && std::strcmp(api, nativeApi) == 0 && synth != nullptr &&
           synth->editor() != nullptr;
}

bool ClapFace::guiCreate(const char* api, bool floating)
{
    KESTU_CLAP_MAIN_THREAD();
    if (guiCreated || !guiApiSupported(api, floating))
        return false;
    guiCreated = true;
    registerIdleTimer();
    return true;
}

void ClapFace::guiDestroy()
{
    closeEditorWindow();
    if (guiCreated)
        unregisterIdleTimer();
    guiCreated = false;
}

void ClapFace::closeEditorWindow()
{
    if (!editorOpen)
        return;
    if (core::EditorView* editor = synth->editor())
        editor->close();
    editorOpen = false;
}

// The host's scale goes where every format's goes; the size the host asks for
// next, and the open window (rebuilt at its next idle), follow it.
bool ClapFace::guiSetScale(double scale)
{
    KESTU_CLAP_MAIN_THREAD();
    core::EditorView* editor = guiCreated ? synth->editor() : nullptr;
    if (editor == nullptr || !(scale > 0.0))
        return false;
    editor->setScale(static_cast<float>(scale));
    return true;
}

bool ClapFace::guiSize(std::uint32_t& width, std::uint32_t& height)
{
    core::EditorView* editor = guiCreated ? synth->editor() : nullptr;
    if (editor == nullptr)
        return false;
    int w = 0;
    int h = 0;
    editor->size(w, h);
    width = static_cast<std::uint32_t>(w);
    height = static_cast<std::uint32_t>(h);
    return true;
}

bool ClapFace::guiSetParent(const clap_window_t* window)
{
    KESTU_CLAP_MAIN_THREAD();
    core::EditorView* editor = guiCreated ? synth->editor() : nullptr;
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
bool ClapFace::guiShow() { return editorOpen; }
bool ClapFace::guiHide() { return editorOpen; }
