#pragma once

#include "editor/LearnClick.h"
#include "editor/PendingChanges.h"
#include "editor/PluginEditor.h"
#include "kit/Control.h"
#include "kit/Scale.h"
#include "programs/ParameterTable.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>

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
// parameter indices: a user's change goes to the plug-in as one edit, and
// every parameter change the plug-in makes, whoever asked for it, comes back
// through setParameter and is shown at the next idle. The editor knows the
// plug-in as an EditablePlugin only.
class Editor : public PluginEditor,
               public kit::ControlListener,
               public LearnClickListener {
public:
    // Edits the plug-in's values; the plug-in that is given it owns it and
    // tells it of every change (it is the plug-in's program display).
    explicit Editor(EditablePlugin& plugin);
    ~Editor() override;

    // Builds the window in the host's parent window. False, with nothing
    // left behind, when no window can be made there.
    bool open(void* parentWindow) override;
    void close() override;
    // While closed: the size the next open will have.
    void size(int& width, int& height) override;
    // Ctrl+C and Ctrl+V copy and paste the program; every other key is the host's.
    bool onKey(char character, bool controlAlone) override;
    bool onWheel(float distance) override;
    // Any thread. Record what the controls are to show; idle shows it.
    void parameterChanged(int index, float value) override;
    void programNameChanged(int currentProgram) override;
    void programListChanged(int currentProgram, bool namesChanged) override;
    // Applies what setParameter recorded.
    void update() override;
    // Also keeps the tuning's name as the plug-in (or its MTS-ESP master) has it.
    void idle() override;
    // A Scala scale or keyboard map given to the editor (its menu's dialog, a
    // file dropped on it); a refusal shows in the tuning's place for a while.
    void loadTuningFile(const std::string& path);

    // The host's scale: it wins over the user's and the desktop's until the
    // user picks another from the editor's own menu.
    void setScale(float factor) override;
    // The scale asked for now, which the next open takes (the open window's
    // own is getFrame()->scale(): a host that cannot resize keeps it).
    kit::Scale scale() const;
    // The menu of scales a right click on the bare background opens.
    void openScaleMenu(kit::Point where);
    void scaleChosen(int entry);

    void controlChanged(kit::DrawContext* context, kit::Control* control) override;
    void controlBeginEdit(kit::Control* control) override;
    void controlEndEdit(kit::Control* control) override;
    bool isLearning() const override;
    void learnClicked(int tag, bool forget) override;

    // The program shortcuts, from the host's keys or the window's own.
    bool programShortcut(char character, bool controlAlone);

    EditablePlugin& plugIn() const { return *owner; }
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
    // The size the host is told for a window at `scale`.
    void sizeRectFor(kit::Scale scale);
    // A scale asked for while open: the window is built again at it (where
    // the host can resize), after the event that asked is over.
    void rescaleWhenIdle();
    void runRescale();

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
    void buildTuningSection();
    void tuningMenuChosen(int entry);
    void showTuning();

    EditablePlugin* owner;

    kit::SplashScreen* splash = nullptr;
    kit::TextEdit* programNameField = nullptr;
    CaptionMenu* fileMenu = nullptr;
    CaptionMenu* midiLearnMenu = nullptr;
    CaptionLabel* midiLearnCaption = nullptr;
    CaptionMenu* programMenu = nullptr;
    kit::OnOffButton* previousButton = nullptr;
    kit::OnOffButton* nextButton = nullptr;
    CaptionMenu* tuningMenu = nullptr;
    // A refused tuning file's reason, shown instead of the name until then.
    std::string tuningNotice;
    std::chrono::steady_clock::time_point tuningNoticeUntil{};

    // By parameter index; null for the format marker, which has no control.
    std::array<kit::Control*, parameters::count> parameterControls{};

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

    // The scale the open window was built for.
    kit::Scale shownScale;
    // The latest request of the host or of this editor's menu; without one
    // the user's remembered choice, then the desktop's scale applies.
    std::optional<kit::Scale> requestedScale;
    bool rescalePending = false;
};
