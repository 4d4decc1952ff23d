#pragma once

#include "editor/PendingChanges.h"
#include "editor/PluginEditor.h"
#include "kit/Control.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

class kestu;
class CaptionLabel;
class CaptionMenu;
class EditorFrame;
class SemitoneField;

namespace kit {
class Bitmap;
class OnOffButton;
class SplashScreen;
class TextEdit;
} // namespace kit

// Kestu's own window: the background artwork with a control for every sound
// parameter and the program section. Controls and plug-in meet only through
// parameter indices: a user's change goes to the plug-in as automation, and
// every parameter change the plug-in makes, whoever asked for it, comes back
// through setParameter and is shown at the next idle.
class Editor : public PluginEditor, public kit::ControlListener {
public:
    // Registers itself as the plug-in's editor; the plug-in owns it.
    explicit Editor(kestu* plugin);
    ~Editor() override;

    // Builds the window in the host's parent window. False, with nothing
    // left behind, when no window can be made there.
    bool open(void* parentWindow) override;
    void close() override;
    // Ctrl+C and Ctrl+V copy and paste the program; every other key is the host's.
    bool onKeyDown(vst::VstKeyCode& key) override;
    bool onWheel(float distance) override;
    // Any thread. Records what the controls are to show; idle shows it.
    void setParameter(vst::VstInt32 index, float value) override;
    // Applies what setParameter recorded.
    void update() override;

    void controlChanged(kit::DrawContext* context, kit::Control* control) override;
    void controlBeginEdit(kit::Control* control) override;
    void controlEndEdit(kit::Control* control) override;

    // The program shortcuts, from the host's keys or the window's own.
    bool programShortcut(char character, bool controlAlone);

    kestu& plugIn() const { return *owner; }
    EditorFrame* editorFrame() const;
    // The control of a tag while open (parameter or program section), else null.
    kit::Control* control(int tag) const;

private:
    bool editsParameter(int tag) const;
    void makeSplash();
    void buildParameterControls();
    void buildProgramSection();
    void fillProgramMenu();
    void forgetControls();

    // The program section's menus (file and MIDI learn) on a choice.
    void fileMenuChosen(int entry);
    void midiLearnMenuChosen(int entry);
    // The window the file dialogs belong to.
    std::uintptr_t dialogOwner() const;
    // A menu choice that opens a file dialog runs after the pop-up it was
    // made in is gone: the pop-up holds the pointer and the keys while it is
    // up, and the dialog would get neither. The next update runs it.
    void deferDialog(std::function<void()> choice);
    void runDeferredDialog();
    void loadOrSaveWithDialog(int entry);
    void exportOrImportWithDialog(int entry);

    kestu* owner;

    kit::SplashScreen* splash = nullptr;
    kit::TextEdit* programNameField = nullptr;
    CaptionMenu* fileMenu = nullptr;
    CaptionMenu* midiLearnMenu = nullptr;
    CaptionLabel* midiLearnCaption = nullptr;
    CaptionMenu* programMenu = nullptr;
    kit::OnOffButton* previousButton = nullptr;
    kit::OnOffButton* nextButton = nullptr;

    // By parameter index; null for the format marker, which has no control.
    std::array<kit::Control*, 62> parameterControls{};

    std::shared_ptr<const kit::Bitmap> splashBitmap;
    std::shared_ptr<const kit::Bitmap> backgroundBitmap;

    std::map<std::int32_t, kit::Control*> controlsByTag;
    std::map<std::int32_t, SemitoneField*> semitoneFieldsByTag;
    std::map<std::int32_t, CaptionMenu*> menusByTag;

    // Written by setParameter on any thread, read by idle.
    PendingChanges pending;
    // setParameter records only between open and close.
    std::atomic<bool> accepting{false};
    std::function<void()> deferredDialog;
};
