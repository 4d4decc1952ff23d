#pragma once

// Kestu with its editor open in a headless window, driven as a host and a
// user would: dispatcher calls, mouse and keys, pixels read back.

#include "support/AttachedEditor.h"
#include "editor/ControlLayout.h"
#include "editor/Editor.h"
#include "kit/OptionMenu.h"
#include "kit/TextEdit.h"
#include "kit/headless/HeadlessWindow.h"
#include "vst2/kestu.h"
#include "support/FakeHost.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace editortest {

// Any non-null value will do as the host's parent window.
inline void* parentWindow()
{
    static int parent;
    return &parent;
}

inline kit::Point centreOf(const kit::PixelRect& r)
{
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

inline const layout::ParameterControl& placement(int tag)
{
    return *layout::controlFor(tag);
}

class EditorTest : public ::testing::Test {
protected:
    FakeHost host;
    std::unique_ptr<kestu> plugin;
    Editor* editor = nullptr;

    EditorTest()
    {
        kit::headless::install();
        plugin = std::make_unique<kestu>(&FakeHost::callback);
        editor = attachTestEditor(*plugin);
    }

    vst::VstIntPtr dispatch(vst::VstInt32 opcode, vst::VstInt32 index = 0, vst::VstIntPtr value = 0,
                            void* ptr = nullptr, float opt = 0.0f)
    {
        vst::AEffect* effect = plugin->getAeffect();
        return effect->dispatcher(effect, opcode, index, value, ptr, opt);
    }

    bool openEditor() { return dispatch(vst::effEditOpen, 0, 0, parentWindow()) == 1; }
    void closeEditor() { dispatch(vst::effEditClose); }
    // One host idle: input delivered, changes shown.
    void idle() { dispatch(vst::effEditIdle); }

    kit::headless::HeadlessWindow& window()
    {
        kit::headless::HeadlessWindow* shown = kit::headless::lastWindow();
        EXPECT_NE(shown, nullptr);
        return *shown;
    }

    template <class T = kit::Control> T& control(int tag)
    {
        kit::Control* found = editor->control(tag);
        EXPECT_NE(found, nullptr) << "no control for tag " << tag;
        return *static_cast<T*>(found);
    }

    // The automation the host was told of since the last call, as (index, value).
    std::vector<std::pair<int, float>> takeAutomation()
    {
        std::vector<std::pair<int, float>> automated;
        for (const auto& call : host.calls)
            if (call.opcode == vst::audioMasterAutomate)
                automated.emplace_back(call.index, call.opt);
        host.calls.clear();
        return automated;
    }

    // Clicks a field, replaces its text with `text` and presses Enter.
    void typeInto(int tag, const std::string& text)
    {
        typeInto(placement(tag).rect, text);
    }
    void typeInto(const kit::PixelRect& field, const std::string& text)
    {
        const kit::Point at = centreOf(field);
        window().click(at.x, at.y);
        window().type(text);
        window().key(kit::Key::kReturn);
        idle();
    }

    std::vector<std::uint32_t> picture() { return window().picture(); }

    // The window's pixels in a rectangle, row by row.
    std::vector<std::uint32_t> pixelsIn(const kit::PixelRect& r)
    {
        std::vector<std::uint32_t> pixels;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                pixels.push_back(window().pixel(x, y) & 0xffffffu);
        return pixels;
    }
};

} // namespace editortest
