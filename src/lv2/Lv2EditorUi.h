#pragma once

#include "lv2/EditorLink.h"
#include "lv2/ParameterMapping.h"

#include <lv2/core/lv2.h>
#include <lv2/ui/ui.h>

#include <array>
#include <cstdint>

class Lv2Face;
namespace core {
class EditorView;
}

// Kestu's own editor as an LV2 X11 UI. It reaches its plug-in object through
// instance access, as the editor does in every format, and keeps the host's
// controls on what the synth plays: whatever moved in the synth (an edit, a
// program change, MIDI learn, a loaded file) is written to its port.
class Lv2EditorUi final : public EditorLink {
public:
    // Null without a parent window, the plug-in instance or a display.
    static Lv2EditorUi* create(LV2UI_Write_Function write, LV2UI_Controller controller, LV2UI_Widget* widget,
                               const LV2_Feature* const* features);
    ~Lv2EditorUi() override;

    Lv2EditorUi(const Lv2EditorUi&) = delete;
    Lv2EditorUi& operator=(const Lv2EditorUi&) = delete;

    void portEvent(std::uint32_t port, std::uint32_t size, std::uint32_t format, const void* buffer);
    // The host's idle call: the editor's window, then the values that moved.
    int idle();

    // From the synth, on this user-interface thread.
    void parameterEdited(int parameter) override;
    void gesture(int parameter, bool begin) override;

private:
    Lv2EditorUi(Lv2Face& instance, core::EditorView& editor, LV2UI_Write_Function write,
                LV2UI_Controller controller, const LV2_Feature* const* features);
    void passOn(int parameter);

    Lv2Face& instance;
    core::EditorView& editor;
    LV2UI_Write_Function write;
    LV2UI_Controller controller;
    const LV2UI_Touch* hostTouch = nullptr;
    // What the host's ports hold, and what the synth played at the last look.
    std::array<float, lv2port::parameterPortCount> hostValues{};
    std::array<float, lv2port::parameterPortCount> synthValues{};
};
