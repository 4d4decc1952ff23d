#include "vst3/PluginView.h"

#include "core/Synth.h"
#include "vst3/Vst3Face.h"

#include <cstring>
#include <new>

namespace vst3 {

namespace {

#ifdef _WIN32
constexpr const char* kPlatformType = V3_VIEW_PLATFORM_TYPE_HWND;
#else
constexpr const char* kPlatformType = V3_VIEW_PLATFORM_TYPE_X11;
#endif

PluginView& viewOf(void* self) { return ComFace<v3_plugin_view_cpp, PluginView>::of(self); }

v3_result V3_API query(void* self, const v3_tuid iid, void** object) { return viewOf(self).queryInterface(iid, object); }
std::uint32_t V3_API ref(void* self) { return viewOf(self).addRef(); }
std::uint32_t V3_API unref(void* self) { return viewOf(self).release(); }
v3_result V3_API isPlatformTypeSupported(void* self, const char* type)
{
    return viewOf(self).isPlatformTypeSupported(type);
}
v3_result V3_API attached(void* self, void* parent, const char* type) { return viewOf(self).attached(parent, type); }
v3_result V3_API removed(void* self) { return viewOf(self).removed(); }
v3_result V3_API onWheel(void* self, float distance) { return viewOf(self).onWheel(distance); }
v3_result V3_API onKey(void*, std::int16_t, std::int16_t, std::int16_t)
{
    // Keys reach the editor's own window from the window system.
    return V3_FALSE;
}
v3_result V3_API getSize(void* self, v3_view_rect* rect) { return viewOf(self).size(rect); }
v3_result V3_API onSize(void* self, v3_view_rect* rect) { return viewOf(self).onSize(rect); }
v3_result V3_API onFocus(void*, v3_bool) { return V3_OK; }
v3_result V3_API setFrame(void* self, v3_plugin_frame** frame) { return viewOf(self).setFrame(frame); }
v3_result V3_API canResize(void*) { return V3_FALSE; }
v3_result V3_API checkSizeConstraint(void* self, v3_view_rect* rect) { return viewOf(self).checkSizeConstraint(rect); }

PluginView& scaledViewOf(void* self) { return ComFace<v3_plugin_view_content_scale_cpp, PluginView>::of(self); }
v3_result V3_API scaleQuery(void* self, const v3_tuid iid, void** object)
{
    return scaledViewOf(self).queryInterface(iid, object);
}
std::uint32_t V3_API scaleRef(void* self) { return scaledViewOf(self).addRef(); }
std::uint32_t V3_API scaleUnref(void* self) { return scaledViewOf(self).release(); }
v3_result V3_API setContentScaleFactor(void* self, float factor) { return scaledViewOf(self).setContentScale(factor); }

const v3_plugin_view_content_scale_cpp scaleVtable = {
    {scaleQuery, scaleRef, scaleUnref},
    {setContentScaleFactor},
};

const v3_plugin_view_cpp viewVtable = {
    {query, ref, unref},
    {isPlatformTypeSupported, attached, removed, onWheel, onKey, onKey, getSize, onSize, onFocus, setFrame, canResize,
     checkSizeConstraint},
};

} // namespace

PluginView* PluginView::create(Vst3Face& component) { return new (std::nothrow) PluginView(component); }

PluginView::PluginView(Vst3Face& component)
    : viewFace{&viewVtable, this}, scaleFace{&scaleVtable, this}, component_(component),
      timer_(&PluginView::tick, this)
{
    // The view keeps its component, and with it the editor, alive.
    component_.addRef();
}

PluginView::~PluginView()
{
    removed();
    setFrame(nullptr);
    component_.release();
}

std::uint32_t PluginView::release()
{
    const std::uint32_t left = refs_.release();
    if (left == 0)
        delete this;
    return left;
}

v3_result PluginView::queryInterface(const v3_tuid iid, void** object)
{
    if (object == nullptr)
        return V3_INVALID_ARG;
    if (sameIid(iid, v3_funknown_iid) || sameIid(iid, v3_plugin_view_iid)) {
        *object = viewFace.asInterface();
        addRef();
        return V3_OK;
    }
    if (sameIid(iid, v3_plugin_view_content_scale_iid)) {
        *object = scaleFace.asInterface();
        addRef();
        return V3_OK;
    }
    *object = nullptr;
    return V3_NO_INTERFACE;
}

v3_result PluginView::isPlatformTypeSupported(const char* type)
{
    return type != nullptr && std::strcmp(type, kPlatformType) == 0 ? V3_OK : V3_FALSE;
}

v3_result PluginView::attached(void* parent, const char* type)
{
    if (parent == nullptr || isPlatformTypeSupported(type) != V3_OK)
        return V3_FALSE;
    core::EditorView* editor = component_.synth().editor();
    if (attached_ || editor == nullptr || !component_.claimEditor(this))
        return V3_FALSE;
    if (!editor->open(parent)) {
        component_.releaseEditor(this);
        return V3_FALSE;
    }
    attached_ = true;
    timer_.start(frame_, parent, editor->eventDescriptor());
    return V3_OK;
}

v3_result PluginView::removed()
{
    if (!attached_)
        return V3_OK;
    timer_.stop();
    if (core::EditorView* editor = component_.synth().editor())
        editor->close();
    component_.releaseEditor(this);
    attached_ = false;
    return V3_OK;
}

v3_result PluginView::onWheel(float distance)
{
    core::EditorView* editor = component_.synth().editor();
    return attached_ && editor != nullptr && editor->onWheel(distance) ? V3_OK : V3_FALSE;
}

bool PluginView::editorSize(int& width, int& height) const
{
    core::EditorView* editor = component_.synth().editor();
    if (editor == nullptr)
        return false;
    editor->size(width, height);
    return width > 0 && height > 0;
}

v3_result PluginView::size(v3_view_rect* rect)
{
    int width = 0;
    int height = 0;
    if (rect == nullptr || !editorSize(width, height))
        return V3_FALSE;
    *rect = {0, 0, width, height};
    return V3_OK;
}

v3_result PluginView::onSize(v3_view_rect* rect)
{
    int width = 0;
    int height = 0;
    if (rect == nullptr || !editorSize(width, height))
        return V3_FALSE;
    return rect->right - rect->left == width && rect->bottom - rect->top == height ? V3_OK : V3_FALSE;
}

v3_result PluginView::checkSizeConstraint(v3_view_rect* rect)
{
    int width = 0;
    int height = 0;
    if (rect == nullptr || !editorSize(width, height))
        return V3_FALSE;
    rect->right = rect->left + width;
    rect->bottom = rect->top + height;
    return V3_OK;
}

v3_result PluginView::setFrame(v3_plugin_frame** frame)
{
    if (frame == frame_)
        return V3_OK;
    if (frame != nullptr)
        v3_cpp_obj_ref(frame);
    releaseInterface(frame_);
    frame_ = frame;
    return V3_OK;
}

v3_result PluginView::setContentScale(float factor)
{
    core::EditorView* editor = component_.synth().editor();
    if (editor == nullptr || !(factor > 0.0f))
        return V3_FALSE;
    // Closed, the editor opens at this scale; open, it asks for its new size
    // at its next idle.
    editor->setScale(factor);
    return V3_OK;
}

bool PluginView::resizeTo(int width, int height)
{
    if (frame_ == nullptr || width <= 0 || height <= 0)
        return false;
    v3_view_rect rect{0, 0, width, height};
    return methods(frame_)->resize_view(frame_, asInterface(), &rect) == V3_OK;
}

void PluginView::tick(void* view) { static_cast<PluginView*>(view)->component_.idle(); }

} // namespace vst3
