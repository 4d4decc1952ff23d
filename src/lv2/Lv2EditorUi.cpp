#include "lv2/Lv2EditorUi.h"

#include "lv2/ChildWindow.h"
#include "lv2/Features.h"
#include "lv2/Lv2Face.h"

#include <lv2/atom/atom.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

using lv2port::feature;

std::size_t slotOf(int parameter) { return lv2port::portOf(parameter) - lv2port::firstParameter; }

// The scale the host gives its plug-in windows (ui:scaleFactor), or 0.
float hostScale(const LV2_Feature* const* features)
{
    const auto* map = static_cast<const LV2_URID_Map*>(feature(features, LV2_URID__map));
    const auto* options = static_cast<const LV2_Options_Option*>(feature(features, LV2_OPTIONS__options));
    if (map == nullptr || options == nullptr)
        return 0.0f;
    const LV2_URID scaleFactor = map->map(map->handle, LV2_UI__scaleFactor);
    const LV2_URID atomFloat = map->map(map->handle, LV2_ATOM__Float);
    for (; options->key != 0; ++options)
        if (options->key == scaleFactor && options->type == atomFloat && options->size == sizeof(float) &&
            options->value != nullptr)
            return *static_cast<const float*>(options->value);
    return 0.0f;
}

} // namespace

Lv2EditorUi* Lv2EditorUi::create(LV2UI_Write_Function write, LV2UI_Controller controller, LV2UI_Widget* widget,
                                 const LV2_Feature* const* features)
{
    void* parent = const_cast<void*>(feature(features, LV2_UI__parent));
    auto* instance = static_cast<Lv2Face*>(const_cast<void*>(feature(features, LV2_INSTANCE_ACCESS_URI)));
    if (parent == nullptr || instance == nullptr || write == nullptr)
        return nullptr;
    core::EditorView* editor = instance->synth().editor();
    // One window per plug-in object: a second UI would take the first one's.
    if (editor == nullptr || editor->isOpen())
        return nullptr;
    try {
        // Read once, before the window is made: the editor changes its scale
        // by making a new window, which an LV2 host would not know of.
        if (const float scale = hostScale(features); scale > 0.0f)
            editor->setScale(scale);
        const unsigned long parentWindow = reinterpret_cast<std::uintptr_t>(parent);
        const ChildWindows before(parentWindow);
        if (!editor->open(parent))
            return nullptr;
        auto* ui = new Lv2EditorUi(*instance, *editor, write, controller, features);
        const unsigned long window = before.newChild(parentWindow);
        *widget = reinterpret_cast<LV2UI_Widget>(window);
        // The host sizes its container from the window's own size and its
        // size hints: the whole picture the editor draws, neither more nor
        // less, since the editor does not follow a container's size.
        int width = 0;
        int height = 0;
        if (window != parentWindow && ChildWindows::sizeOf(window, width, height)) {
            ChildWindows::askForSize(window, width, height);
            // Qtractor 0.9.31 reads no hints: it sizes its container from
            // ui:resize alone and makes it 640 x 480 otherwise. Used when a
            // host hands it over, but not asked for, since it is deprecated.
            if (const auto* resize = static_cast<const LV2UI_Resize*>(feature(features, LV2_UI__resize)))
                resize->ui_resize(resize->handle, width, height);
        }
        return ui;
    } catch (...) {
        editor->close();
        return nullptr;
    }
}

Lv2EditorUi::Lv2EditorUi(Lv2Face& instance, core::EditorView& editor, LV2UI_Write_Function write,
                         LV2UI_Controller controller, const LV2_Feature* const* features)
    : instance(instance), editor(editor), write(write), controller(controller)
{
    hostTouch = static_cast<const LV2UI_Touch*>(feature(features, LV2_UI__touch));
    for (int i = 0; i < parameters::count; ++i)
        if (lv2port::hasPort(i))
            hostValues[slotOf(i)] = instance.lastPortValue(i);
    // Nothing seen yet: the first idle passes on what changed while closed.
    synthValues.fill(std::numeric_limits<float>::quiet_NaN());
    instance.attachUi(this);
}

Lv2EditorUi::~Lv2EditorUi()
{
    instance.detachUi();
    editor.close();
}

void Lv2EditorUi::portEvent(std::uint32_t port, std::uint32_t size, std::uint32_t format, const void* buffer)
{
    const int parameter = lv2port::parameterOf(port);
    if (parameter < 0 || format != 0 || size != sizeof(float) || buffer == nullptr)
        return;
    // The synth shows the host's changes itself once it plays them.
    hostValues[slotOf(parameter)] = *static_cast<const float*>(buffer);
}

void Lv2EditorUi::passOn(int parameter)
{
    float playing = instance.synth().parameter(static_cast<parameters::Id>(parameter));
    // A menu's value past its last entry (from another host's state, or MIDI
    // learn sweeping a menu over 0..1) plays as the last entry, and the menu
    // shows that entry; its port holds no more. The synth takes the port's
    // value, the same sound, so port, state and editor say one thing.
    if (const float maximum = lv2port::portMaximum(parameter); playing > maximum) {
        playing = maximum;
        instance.synth().setParameter(static_cast<parameters::Id>(parameter), playing);
    }
    float& seen = synthValues[slotOf(parameter)];
    if (playing == seen)
        return;
    seen = playing;
    // Only a change in the synth is passed on, so a host value that has not
    // reached the synth yet is never overwritten by the older one.
    float& host = hostValues[slotOf(parameter)];
    if (playing == host)
        return;
    host = playing;
    // Told first: a host may hand the value to the audio thread at once.
    instance.expectPortValue(parameter, playing);
    write(controller, lv2port::portOf(parameter), sizeof(float), 0, &playing);
}

int Lv2EditorUi::idle()
{
    editor.idle();
    instance.synth().idle();
    for (int i = 0; i < parameters::count; ++i)
        if (lv2port::hasPort(i))
            passOn(i);
    return 0;
}

void Lv2EditorUi::parameterEdited(int parameter)
{
    if (lv2port::hasPort(parameter))
        passOn(parameter);
}

void Lv2EditorUi::gesture(int parameter, bool begin)
{
    if (!lv2port::hasPort(parameter) || hostTouch == nullptr)
        return;
    // A value edited before the gesture ends reaches the host inside it.
    if (!begin)
        passOn(parameter);
    hostTouch->touch(hostTouch->handle, lv2port::portOf(parameter), begin);
}

