#include "editor/Editor.h"

#include "editor/CaptionLabel.h"
#include "editor/CaptionMenu.h"
#include "editor/ControlLayout.h"
#include "editor/EditorBitmaps.h"
#include "editor/EditorFrame.h"
#include "editor/LearnKnob.h"
#include "editor/LedSwitch.h"
#include "editor/ParameterMenu.h"
#include "editor/SemitoneField.h"
#include "editor/ValueTransforms.h"
#include "fault/Guard.h"
#include "kit/OnOffButton.h"
#include "kit/SplashScreen.h"
#include "kit/TextEdit.h"
#include "programs/ProgramBank.h"
#include "programs/ParameterTable.h"

#include <string>

using layout::ControlKind;

namespace {

kit::Rect rectOf(const kit::PixelRect& r)
{
    return kit::Rect::from(r);
}

} // namespace

Editor::Editor(EditablePlugin& plugin) : owner(&plugin)
{
    sizeRectFor(kit::Scale());
}

void Editor::sizeRectFor(kit::Scale scale)
{
    windowWidth = scale.toDevice(layout::backgroundWidth);
    windowHeight = scale.toDevice(layout::backgroundHeight);
}

Editor::~Editor()
{
    // Lowered first, so a setParameter call that starts later returns at once instead of recording
    // for a window that is going away.
    accepting.store(false, std::memory_order_release);
    fault::guarded("Editor::~Editor", [this] {
        fault::injectFault("Editor::~Editor");
        forgetControls();
        // Leaves frame null, so the release after the guarded block does something only when a
        // fault came before this.
        frame.reset();
    });
    // After a fault the frame is in no state to be destroyed again.
    forgetControls();
    (void)frame.release();
}

bool Editor::open(void* parentWindow)
{
    // A host that opens twice gets one window.
    if (frame != nullptr)
        close();

    fault::guarded("Editor::open", [&] {
        systemWindow = parentWindow;
        pending.clear();
        shownScale = scale();
        sizeRectFor(shownScale);

        backgroundBitmap = loadEditorBitmap(layout::backgroundBitmap, shownScale);
        auto newFrame = std::make_unique<EditorFrame>(
            kit::Rect(0, 0, layout::backgroundWidth, layout::backgroundHeight), parentWindow, this, shownScale);
        if (!newFrame->open(parentWindow))
            return;
        newFrame->setDropEnabled(true);
        newFrame->setBackground(backgroundBitmap);
        frame = std::move(newFrame);

        // From here on every change the plug-in makes is recorded; the values
        // read below are at least as new as anything recorded before them.
        accepting.store(true, std::memory_order_release);
        fault::injectFault("Editor::open");

        makeSplash();
        buildParameterControls();
        buildProgramSection();
        buildTuningSection();
    });

    // After a caught fault the window stays as far as it was built; the host
    // shows it and closes it as usual. Without a window there is nothing to show.
    if (frame == nullptr) {
        systemWindow = nullptr;
        backgroundBitmap.reset();
        return false;
    }
    return true;
}

void Editor::close()
{
    accepting.store(false, std::memory_order_release);
    fault::guarded("Editor::close", [this] {
        fault::injectFault("Editor::close");
        forgetControls();
        frame.reset();
    });
    // Forgotten even after a fault: the next open starts afresh.
    forgetControls();
    (void)frame.release();
    // Let go after the frame, which was given this bitmap as its background.
    backgroundBitmap.reset();
    splashBitmap.reset();
    systemWindow = nullptr;
}

void Editor::forgetControls()
{
    controlsByTag.clear();
    semitoneFieldsByTag.clear();
    menusByTag.clear();
    parameterControls.fill(nullptr);
    splash = nullptr;
    programNameField = nullptr;
    fileMenu = nullptr;
    midiLearnMenu = nullptr;
    midiLearnCaption = nullptr;
    programMenu = nullptr;
    previousButton = nullptr;
    nextButton = nullptr;
    tuningMenu = nullptr;
}

EditorFrame* Editor::editorFrame() const
{
    // The cast holds because open stores nothing but an EditorFrame in frame; the result is null
    // when no window is open.
    return static_cast<EditorFrame*>(frame.get());
}

kit::Control* Editor::control(int tag) const
{
    if (frame == nullptr)
        return nullptr;
    if (parameters::isHostParameter(tag))
        return parameterControls[static_cast<std::size_t>(tag)];
    switch (tag) {
    case layout::program::nameFieldTag:
        return programNameField;
    case layout::program::listTag:
        return programMenu;
    case layout::program::previousTag:
        return previousButton;
    case layout::program::nextTag:
        return nextButton;
    case layout::program::fileMenuTag:
        return fileMenu;
    case layout::program::midiLearnMenuTag:
        return midiLearnMenu;
    case layout::program::splashTag:
        return splash;
    case layout::program::tuningMenuTag:
        return tuningMenu;
    default:
        return nullptr;
    }
}

void Editor::buildParameterControls()
{
    const auto knobBitmap = loadEditorBitmap(layout::knobBitmap, shownScale);
    const auto bipolarBitmap = loadEditorBitmap(layout::bipolarKnobBitmap, shownScale);
    const auto ledBitmap = loadEditorBitmap(layout::ledBitmap, shownScale);

    for (const layout::ParameterControl& placement : layout::parameterControls) {
        const int tag = placement.tag;
        const kit::Rect rect = rectOf(placement.rect);
        const float value = owner->parameterValue(tag);
        kit::Control* made = nullptr;

        switch (placement.kind) {
        case ControlKind::knob:
        case ControlKind::bipolarKnob: {
            const bool bipolar = placement.kind == ControlKind::bipolarKnob;
            auto knob = std::make_unique<LearnKnob>(
                this, rect, this, tag, layout::knobFrameCount,
                bipolar ? layout::bipolarKnobFrameHeight : layout::knobFrameHeight,
                bipolar ? bipolarBitmap : knobBitmap);
            knob->setDefaultValue(parameters::table[static_cast<std::size_t>(tag)].editorDefault);
            knob->setZoomFactor(layout::knobZoomFactor);
            knob->setValue(value);
            made = controlsByTag[tag] = frame->addView(std::move(knob));
            break;
        }
        case ControlKind::ledSwitch: {
            auto led = std::make_unique<LedSwitch>(rect, kit::Rect::from(layout::ledInnerArea), this, tag, ledBitmap);
            led->setValue(value);
            made = controlsByTag[tag] = frame->addView(std::move(led));
            break;
        }
        case ControlKind::semitoneField: {
            auto field = std::make_unique<SemitoneField>(this, rect, this, tag);
            field->setFont(kit::fonts::arial9());
            field->setFontColour(kit::kRed);
            field->setValue(value);
            field->setText(std::to_string(transforms::semitonesOf(value)));
            SemitoneField* placed = frame->addView(std::move(field));
            semitoneFieldsByTag[tag] = placed;
            made = placed;
            break;
        }
        case ControlKind::parameterMenu: {
            auto menu = std::make_unique<ParameterMenu>(this, rect, this, tag);
            const parameters::MenuEntries& entries = *parameters::table[static_cast<std::size_t>(tag)].menu;
            for (int i = 0; i < entries.count; ++i)
                menu->addEntry(entries.offered[i]);
            menu->setFromParameter(value);
            ParameterMenu* placed = frame->addView(std::move(menu));
            menusByTag[tag] = placed;
            made = placed;
            break;
        }
        }
        parameterControls[static_cast<std::size_t>(tag)] = made;
    }
}

void Editor::buildProgramSection()
{
    namespace program = layout::program;

    auto nameField = std::make_unique<kit::TextEdit>(rectOf(program::nameField), this, program::nameFieldTag);
    nameField->setFont(kit::fonts::arial9());
    nameField->setFontColour(kit::kRed);
    nameField->setValue(0.0f);
    nameField->setText(owner->programNameAt(owner->currentProgramNumber()));
    programNameField = frame->addView(std::move(nameField));

    previousButton = frame->addView(
        std::make_unique<kit::OnOffButton>(rectOf(program::previousButton), this, program::previousTag));
    previousButton->setValue(0.0f);
    nextButton =
        frame->addView(std::make_unique<kit::OnOffButton>(rectOf(program::nextButton), this, program::nextTag));
    nextButton->setValue(0.0f);

    auto list = std::make_unique<CaptionMenu>(rectOf(program::list), this, program::listTag, false);
    list->setFontColour(kit::kBlack);
    list->setCheckCurrent(true);
    list->setEntriesPerColumn(program::listEntriesPerColumn);
    programMenu = frame->addView(std::move(list));
    fillProgramMenu();
    programMenu->setCurrent(owner->currentProgramNumber());

    auto files = std::make_unique<CaptionMenu>(rectOf(program::fileMenu), this, program::fileMenuTag, false, "file");
    files->setFontColour(kit::kBlack);
    for (const char* entry : {"Load Program", "Load Bank", "Save Program", "Save Bank", "Copy Program", "Paste Program"})
        files->addEntry(entry);
    files->setCurrent(0);
    fileMenu = frame->addView(std::move(files));

    auto learn = std::make_unique<CaptionMenu>(rectOf(program::midiLearnMenu), this, program::midiLearnMenuTag, true);
    learn->setFontColour(kit::kBlack);
    for (const char* entry : {"off", "on", "export", "import", "reset"})
        learn->addEntry(entry);
    // "off" whatever the plug-in's mode: the menu shows the last choice made here.
    learn->setCurrent(0);
    midiLearnMenu = frame->addView(std::move(learn));

    midiLearnCaption =
        frame->addView(std::make_unique<CaptionLabel>(rectOf(program::midiLearnCaption), "midilearn"));
}

void Editor::fillProgramMenu()
{
    programMenu->removeAllEntries();
    for (std::int32_t i = 0; i < ProgramBank::size; ++i)
        programMenu->addEntry(owner->programNameAt(i), i);
}

void Editor::parameterChanged(int index, float value)
{
    // Runs on the audio thread too: only atomics are touched, and the
    // plug-in's own value is read on the thread that has just written it.
    if (!accepting.load(std::memory_order_acquire))
        return;
    if (const layout::ParameterControl* placement = layout::controlFor(index)) {
        // A menu follows the value it was sent; the other controls show what
        // the plug-in made of it (snapped semitones, switches as 0 or 1).
        pending.recordValue(index,
                            placement->kind == ControlKind::parameterMenu ? value : owner->parameterValue(index));
    }
    postUpdate();
}

void Editor::programNameChanged(int currentProgram)
{
    if (!accepting.load(std::memory_order_acquire))
        return;
    pending.recordProgramName(currentProgram);
    postUpdate();
}

void Editor::programListChanged(int currentProgram, bool namesChanged)
{
    if (!accepting.load(std::memory_order_acquire))
        return;
    pending.recordProgramList(currentProgram, namesChanged);
    postUpdate();
}

void Editor::update()
{
    runRescale();
    runDeferredDialog();
    if (frame == nullptr || !pending.takeAnyChange())
        return;
    float value = 0.0f;
    for (const auto& [tag, control] : controlsByTag)
        if (pending.takeValue(tag, value))
            control->setValue(value);
    for (const auto& [tag, field] : semitoneFieldsByTag)
        if (pending.takeValue(tag, value))
            field->setText(std::to_string(transforms::semitonesOf(value)));
    for (const auto& [tag, menu] : menusByTag)
        if (pending.takeValue(tag, value))
            menu->setFromParameter(value);

    std::int32_t program = 0;
    if (programNameField != nullptr && pending.takeProgramName(program))
        programNameField->setText(owner->programNameAt(program));
    bool rebuild = false;
    if (programMenu != nullptr && pending.takeProgramList(program, rebuild)) {
        // A rename may have changed any name; a program change only its own entry.
        if (rebuild)
            fillProgramMenu();
        else
            programMenu->setEntry(program, owner->programNameAt(program));
        programMenu->setCurrent(program);
    }
}

// Only the parameters' own controls edit something a host records.
bool Editor::editsParameter(int tag) const
{
    return controlsByTag.count(tag) != 0 || semitoneFieldsByTag.count(tag) != 0 || menusByTag.count(tag) != 0;
}

void Editor::controlBeginEdit(kit::Control* control)
{
    if (editsParameter(control->tag()))
        owner->beginParameterEdit(control->tag());
}

void Editor::controlEndEdit(kit::Control* control)
{
    if (editsParameter(control->tag()))
        owner->endParameterEdit(control->tag());
}

bool Editor::isLearning() const
{
    return owner->isLearning();
}

void Editor::learnClicked(int tag, bool forget)
{
    if (forget)
        owner->forgetParameter(tag);
    else
        owner->learnParameter(tag);
}

void Editor::controlChanged(kit::DrawContext*, kit::Control* changed)
{
    const int tag = changed->tag();
    if (controlsByTag.count(tag) != 0) {
        owner->editParameter(tag, changed->value());
    } else if (const auto field = semitoneFieldsByTag.find(tag); field != semitoneFieldsByTag.end()) {
        const float value = transforms::semitoneValueFromText(field->second->text());
        field->second->setValue(value);
        owner->editParameter(tag, value);
    } else if (const auto menu = menusByTag.find(tag); menu != menusByTag.end()) {
        owner->editParameter(tag, menu->second->parameterValue());
    } else if (tag == layout::program::nameFieldTag) {
        owner->renameCurrentProgram(programNameField->text());
    } else if (tag == layout::program::listTag) {
        owner->selectProgramNumber(programMenu->currentIndex());
    } else if (tag == layout::program::previousTag) {
        previousButton->setValue(0.0f);
        owner->selectPreviousProgram();
    } else if (tag == layout::program::nextTag) {
        nextButton->setValue(0.0f);
        owner->selectNextProgram();
    } else if (tag == layout::program::fileMenuTag) {
        fileMenuChosen(fileMenu->currentIndex());
    } else if (tag == layout::program::midiLearnMenuTag) {
        midiLearnMenuChosen(midiLearnMenu->currentIndex());
    } else if (tag == layout::program::tuningMenuTag) {
        tuningMenuChosen(tuningMenu->currentIndex());
    } else {
        return; // the splash opening or closing
    }
    changed->setDirty();
}

bool Editor::onKey(char character, bool controlAlone)
{
    if (frame == nullptr)
        return false;
    return programShortcut(character, controlAlone);
}

bool Editor::programShortcut(char character, bool controlAlone)
{
    if (!controlAlone)
        return false;
    if (character == 'c' || character == 'C') {
        owner->copyCurrentProgram();
        return true;
    }
    if (character == 'v' || character == 'V') {
        owner->pasteProgram();
        return true;
    }
    return false;
}

bool Editor::onWheel(float distance)
{
    // The frame check must stay first: editorFrame returns null without a window, and the call
    // would go through it.
    return frame != nullptr && editorFrame()->wheelAtPointer(distance);
}
