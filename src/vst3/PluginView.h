#pragma once

#include "vst3/ComFace.h"
#include "vst3/IdleTimer.h"
#include "vst3/Vst3Interfaces.h"

namespace vst3 {

class Vst3Face;

// The editor as a VST 3 plug-in view: a child window of the host's, the
// editor's fixed size, its idle (and with it its window events) run from
// the host's run loop on Linux or a timer on Windows. A view can be
// attached, removed and attached again; one view at a time holds the editor.
// The host may give it a scale; the editor then asks for its new size.
class PluginView {
public:
    static PluginView* create(Vst3Face& component);

    v3_plugin_view** asInterface() { return reinterpret_cast<v3_plugin_view**>(viewFace.asInterface()); }
    v3_result queryInterface(const v3_tuid iid, void** object);
    std::uint32_t addRef() { return refs_.add(); }
    std::uint32_t release();

    v3_result isPlatformTypeSupported(const char* type);
    v3_result attached(void* parent, const char* type);
    v3_result removed();
    v3_result onWheel(float distance);
    v3_result size(v3_view_rect* rect);
    v3_result onSize(v3_view_rect* rect);
    v3_result setFrame(v3_plugin_frame** frame);
    v3_result checkSizeConstraint(v3_view_rect* rect);

    // The host's scale for the editor (IPlugViewContentScaleSupport).
    v3_result setContentScale(float factor);

    // The editor asks for another size (a new scale); the host's frame can
    // give it while the view is attached.
    bool canResizeWindow() const { return attached_ && frame_ != nullptr; }
    bool resizeTo(int width, int height);

    ComFace<v3_plugin_view_cpp, PluginView> viewFace;
    ComFace<v3_plugin_view_content_scale_cpp, PluginView> scaleFace;

private:
    explicit PluginView(Vst3Face& component);
    ~PluginView();
    bool editorSize(int& width, int& height) const;
    static void tick(void* view);

    RefCount refs_;
    Vst3Face& component_;
    v3_plugin_frame** frame_ = nullptr;
    bool attached_ = false;
    IdleTimer timer_;
};

} // namespace vst3
