// Kestu.vst3's editor view on a real X server (run under Xvfb): attached to
// a window of ours with our run loop driving it, it shows the VST 2.x
// editor's pixels, takes a real click as an edit the host hears of, and
// can be removed and attached again.

#include "Vst3TestSupport.h"
#include "programs/ParameterTable.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <poll.h>

namespace {

template <class T>
T* methods(T** object)
{
    return v3_cpp_obj(object);
}

// The host's frame with its Linux run loop: timers and descriptors are kept
// and run by runFor().
class HostFrame {
public:
    HostFrame() : frameFace_{&frameVtable, this}, loopFace_{&loopVtable, this} {}
    v3_plugin_frame** frame() { return reinterpret_cast<v3_plugin_frame**>(&frameFace_); }
    std::size_t timers() const { return timers_.size(); }
    std::size_t descriptors() const { return handlers_.size(); }
    // The last size the view asked its frame for.
    v3_view_rect lastResize{};

    // Runs the timers every 16 ms (unless `withTimers` is false) and, as a
    // host's loop does, the handlers of the descriptors that turn readable.
    void runFor(Display* display, std::chrono::milliseconds duration, bool withTimers = true)
    {
        const auto end = std::chrono::steady_clock::now() + duration;
        while (std::chrono::steady_clock::now() < end) {
            if (withTimers)
                for (v3_timer_handler** timer : std::vector<v3_timer_handler**>(timers_))
                    methods(timer)->on_timer(timer);
            XSync(display, False);
            std::vector<pollfd> watched;
            for (const auto& [fd, handler] : handlers_)
                watched.push_back({fd, POLLIN, 0});
            if (watched.empty()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(16));
                continue;
            }
            poll(watched.data(), watched.size(), 16);
            for (std::size_t i = 0; i < watched.size(); ++i)
                if ((watched[i].revents & POLLIN) != 0) {
                    v3_event_handler** handler = handlers_[i].second;
                    methods(handler)->on_fd_is_set(handler, watched[i].fd);
                }
        }
    }

private:
    struct FrameVtable {
        v3_funknown unknown;
        v3_plugin_frame frame;
    };
    struct LoopVtable {
        v3_funknown unknown;
        v3_run_loop loop;
    };
    static HostFrame& of(void* self) { return *static_cast<vst3::ComFace<void, HostFrame>*>(self)->owner; }
    static v3_result V3_API query(void* self, const v3_tuid iid, void** object)
    {
        HostFrame& f = of(self);
        if (v3_tuid_match(iid, v3_funknown_iid) || v3_tuid_match(iid, v3_plugin_frame_iid))
            *object = &f.frameFace_;
        else if (v3_tuid_match(iid, v3_run_loop_iid))
            *object = &f.loopFace_;
        else
            *object = nullptr;
        return *object != nullptr ? V3_OK : V3_NO_INTERFACE;
    }
    static std::uint32_t V3_API noRef(void*) { return 1; }
    static v3_result V3_API resize(void* self, v3_plugin_view**, v3_view_rect* rect)
    {
        of(self).lastResize = *rect;
        return V3_OK;
    }
    static v3_result V3_API addHandler(void* self, v3_event_handler** handler, int fd)
    {
        of(self).handlers_.emplace_back(fd, handler);
        return V3_OK;
    }
    static v3_result V3_API removeHandler(void* self, v3_event_handler** handler)
    {
        std::erase_if(of(self).handlers_, [&](const auto& h) { return h.second == handler; });
        return V3_OK;
    }
    static v3_result V3_API addTimer(void* self, v3_timer_handler** timer, std::uint64_t)
    {
        of(self).timers_.push_back(timer);
        return V3_OK;
    }
    static v3_result V3_API removeTimer(void* self, v3_timer_handler** timer)
    {
        std::erase(of(self).timers_, timer);
        return V3_OK;
    }
    static constexpr FrameVtable frameVtable{{query, noRef, noRef}, {resize}};
    static constexpr LoopVtable loopVtable{{query, noRef, noRef}, {addHandler, removeHandler, addTimer, removeTimer}};

    vst3::ComFace<FrameVtable, HostFrame> frameFace_;
    vst3::ComFace<LoopVtable, HostFrame> loopFace_;
    std::vector<v3_timer_handler**> timers_;
    std::vector<std::pair<int, v3_event_handler**>> handlers_;
};

class Vst3View : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A server that regenerates after its last client left refuses
        // connections for a moment.
        for (int attempt = 0; attempt < 20 && display == nullptr; ++attempt) {
            display = XOpenDisplay(nullptr);
            if (display == nullptr)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        if (display == nullptr)
            GTEST_SKIP() << "no X display";
    }
    void TearDown() override
    {
        if (display != nullptr)
            XCloseDisplay(display);
    }

    Window parentWindow(int x)
    {
        const Window w = XCreateSimpleWindow(display, DefaultRootWindow(display), x, 0, 700, 560, 0, 0, 0);
        XMapWindow(display, w);
        XSync(display, False);
        return w;
    }

    // The editor's window: the child of our parent window.
    Window childOf(Window parent)
    {
        Window root = 0, up = 0, *children = nullptr;
        unsigned count = 0;
        XQueryTree(display, parent, &root, &up, &children, &count);
        const Window child = count > 0 ? children[count - 1] : 0;
        if (children != nullptr)
            XFree(children);
        return child;
    }

    std::vector<std::uint32_t> pixels(Window window, int width, int height)
    {
        XImage* image = XGetImage(display, window, 0, 0, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
        std::vector<std::uint32_t> result;
        if (image == nullptr)
            return result;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                result.push_back(std::uint32_t(XGetPixel(image, x, y)) & 0xFFFFFFu);
        XDestroyImage(image);
        return result;
    }

    // The VST 2.x editor's pixels, opened the way a VST 2.x host opens it.
    std::vector<std::uint32_t> vst2Pixels(int width, int height)
    {
        vst3test::Vst2Reference reference(44100.0, 512);
        const Window parent = parentWindow(720);
        reference.dispatch(vst::effEditOpen, 0, 0, reinterpret_cast<void*>(parent));
        for (int i = 0; i < 60; ++i) {
            reference.dispatch(vst::effEditIdle);
            XSync(display, False);
            std::this_thread::sleep_for(std::chrono::milliseconds(16));
        }
        std::vector<std::uint32_t> result = pixels(childOf(parent), width, height);
        reference.dispatch(vst::effEditClose);
        XDestroyWindow(display, parent);
        return result;
    }

    static std::size_t differing(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b)
    {
        std::size_t n = a.size() == b.size() ? 0 : std::max(a.size(), b.size());
        for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
            n += a[i] != b[i];
        return n;
    }

    Display* display = nullptr;
};

} // namespace

TEST_F(Vst3View, ShowsTheVst2EditorsPixelsAndSurvivesReattaching)
{
    auto plugin = vst3test::openBundle();
    v3_edit_controller** controller = plugin->controller();
    v3_plugin_view** view = methods(controller)->create_view(controller, "editor");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(methods(controller)->create_view(controller, "other"), nullptr);
    EXPECT_EQ(methods(view)->is_platform_type_supported(view, "X11EmbedWindowID"), V3_OK);
    EXPECT_NE(methods(view)->is_platform_type_supported(view, "HWND"), V3_OK);

    v3_view_rect rect{};
    ASSERT_EQ(methods(view)->get_size(view, &rect), V3_OK);
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    // The whole picture the editor draws.
    EXPECT_EQ(width, 633);
    EXPECT_EQ(height, 480);
    const std::vector<std::uint32_t> expected = vst2Pixels(width, height);
    ASSERT_EQ(expected.size(), std::size_t(width * height));

    HostFrame frame;
    ASSERT_EQ(methods(view)->set_frame(view, frame.frame()), V3_OK);
    const Window parent = parentWindow(0);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "first attach" : "attached again");
        ASSERT_EQ(methods(view)->attached(view, reinterpret_cast<void*>(parent), "X11EmbedWindowID"), V3_OK);
        EXPECT_EQ(frame.timers(), 1u) << "the editor's idle runs from the host's run loop";
        frame.runFor(display, std::chrono::milliseconds(1000));
        const Window editor = childOf(parent);
        ASSERT_NE(editor, 0u);
        EXPECT_EQ(differing(pixels(editor, width, height), expected), 0u);
        ASSERT_EQ(methods(view)->removed(view), V3_OK);
        EXPECT_EQ(frame.timers(), 0u);
        XSync(display, False);
        EXPECT_EQ(childOf(parent), 0u) << "the editor's window goes with the view";
    }
    methods(view)->set_frame(view, nullptr);
    EXPECT_EQ(v3_cpp_obj_unref(view), 0u);
    XDestroyWindow(display, parent);
}

// A real click on the "osc 2" switch reaches the host as one gesture:
// begin, the new value, end. The X connection's descriptor is in the host's
// run loop too: with no timer running at all, the window's events alone draw
// the editor and take the click.
TEST_F(Vst3View, AClickIsAnEditTheHostHears)
{
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(display, &event, &error, &major, &minor))
        GTEST_SKIP() << "no XTEST extension";
    for (const bool withTimers : {true, false}) {
        SCOPED_TRACE(withTimers ? "the run loop's timer and descriptor" : "the descriptor alone");
        auto plugin = vst3test::openBundle();
        v3_edit_controller** controller = plugin->controller();
        const double before = methods(controller)->get_parameter_normalised(controller, 11);
        v3_plugin_view** view = methods(controller)->create_view(controller, "editor");
        ASSERT_NE(view, nullptr);
        HostFrame frame;
        methods(view)->set_frame(view, frame.frame());
        const Window parent = parentWindow(0);
        ASSERT_EQ(methods(view)->attached(view, reinterpret_cast<void*>(parent), "X11EmbedWindowID"), V3_OK);
        EXPECT_EQ(frame.descriptors(), 1u) << "the X connection is in the host's run loop";
        frame.runFor(display, std::chrono::milliseconds(500), withTimers);
        const Window editor = childOf(parent);
        XWarpPointer(display, None, editor, 0, 0, 0, 0, 290, 98);
        XTestFakeButtonEvent(display, 1, True, 0);
        XTestFakeButtonEvent(display, 1, False, 0);
        frame.runFor(display, std::chrono::milliseconds(500), withTimers);

        std::vector<render::HandlerRecord::Kind> gesture;
        double performed = -1.0;
        for (const render::HandlerRecord& r : plugin->host().records) {
            if (r.kind == render::HandlerRecord::restart || r.kind == render::HandlerRecord::programListChanged)
                continue;
            EXPECT_EQ(r.id, static_cast<v3_param_id>(parameters::kOsc2On));
            gesture.push_back(r.kind);
            if (r.kind == render::HandlerRecord::perform)
                performed = r.value;
        }
        const std::vector<render::HandlerRecord::Kind> expected = {render::HandlerRecord::begin,
                                                                   render::HandlerRecord::perform,
                                                                   render::HandlerRecord::end};
        EXPECT_EQ(gesture, expected);
        EXPECT_NE(performed, before);
        EXPECT_EQ(methods(controller)->get_parameter_normalised(controller, 11), performed);
        methods(view)->removed(view);
        EXPECT_EQ(frame.descriptors(), 0u);
        methods(view)->set_frame(view, nullptr);
        v3_cpp_obj_unref(view);
        XDestroyWindow(display, parent);
    }
}

// The host's scale: the view opens at it, and a new one while it is open
// makes the editor ask its frame for the new size.
TEST_F(Vst3View, TheHostsScaleSizesTheView)
{
    auto plugin = vst3test::openBundle();
    v3_plugin_view** view = methods(plugin->controller())->create_view(plugin->controller(), "editor");
    ASSERT_NE(view, nullptr);
    v3_plugin_view_content_scale** scale = nullptr;
    ASSERT_EQ(v3_cpp_obj_query_interface(view, v3_plugin_view_content_scale_iid, &scale), V3_OK);
    ASSERT_EQ(methods(scale)->set_content_scale_factor(scale, 2.0f), V3_OK);
    v3_view_rect rect{};
    methods(view)->get_size(view, &rect);
    EXPECT_EQ(rect.right - rect.left, 2 * 633);
    EXPECT_EQ(rect.bottom - rect.top, 2 * 480);

    HostFrame frame;
    methods(view)->set_frame(view, frame.frame());
    const Window parent = parentWindow(0);
    ASSERT_EQ(methods(view)->attached(view, reinterpret_cast<void*>(parent), "X11EmbedWindowID"), V3_OK);
    frame.runFor(display, std::chrono::milliseconds(300));
    XWindowAttributes shown{};
    XGetWindowAttributes(display, childOf(parent), &shown);
    EXPECT_EQ(shown.width, 2 * 633);

    ASSERT_EQ(methods(scale)->set_content_scale_factor(scale, 1.0f), V3_OK);
    frame.runFor(display, std::chrono::milliseconds(500));
    EXPECT_EQ(frame.lastResize.right - frame.lastResize.left, 633);
    EXPECT_EQ(frame.lastResize.bottom - frame.lastResize.top, 480);
    methods(view)->get_size(view, &rect);
    EXPECT_EQ(rect.right - rect.left, 633);
    XGetWindowAttributes(display, childOf(parent), &shown);
    EXPECT_EQ(shown.width, 633);

    methods(view)->removed(view);
    methods(view)->set_frame(view, nullptr);
    v3_cpp_obj_unref(scale);
    EXPECT_EQ(v3_cpp_obj_unref(view), 0u);
    XDestroyWindow(display, parent);
}

TEST(Vst3ViewWithoutDisplay, NoViewIsOffered)
{
    const char* saved = std::getenv("DISPLAY");
    const std::string display = saved != nullptr ? saved : "";
    unsetenv("DISPLAY");
    auto plugin = vst3test::openBundle();
    EXPECT_EQ(methods(plugin->controller())->create_view(plugin->controller(), "editor"), nullptr);
    if (!display.empty())
        setenv("DISPLAY", display.c_str(), 1);
}
