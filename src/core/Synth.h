#pragma once

#include "core/EditablePlugin.h"
#include "core/EditorView.h"
#include "core/Event.h"
#include "core/HostLink.h"
#include "core/LearnCommands.h"
#include "core/LearnMap.h"
#include "core/MidiIntake.h"
#include "core/ControlEvent.h"
#include "core/ControlRenderer.h"
#include "core/EngineBuffers.h"
#include "core/EngineInbox.h"
#include "core/EngineParams.h"
#include "core/StateOwnership.h"
#include "core/Voice.h"
#include "programs/ParameterTable.h"
#include "programs/ProgramBank.h"
#include "settings/SettingsStore.h"
#include "tuning/Tuning.h"

#include <atomic>
#include <thread>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

class BankFile;

namespace core {

// Kestu, knowing no format: a monophonic three-oscillator synthesizer with
// two outputs carrying the same voice, its 64-program bank, MIDI learn,
// program and bank files and its editor. Every face (VST 2.x, CLAP, VST 3,
// LV2, the standalone program) owns one and translates its format's calls
// to these; what the synth tells its host goes out through the HostLink.
//
// Threads: the user-interface thread makes every call but process() and the
// calls marked audio thread; setParameter may come from either. Changes
// reach the engine at the start of its next block, or at once while it is
// deactivated, never by locking the audio thread.
class Synth : public EditablePlugin, private MidiIntake::Listener {
public:
    static constexpr int programCount = 64;
    static constexpr int parameterCount = parameters::count;
    // The synth's identity in its program and bank files and its chunk.
    static constexpr std::int32_t uniqueId = 0x566F6B31; // 'Vok1'
    // Hosts may announce any block size; longer blocks are rendered in
    // stretches of at most this many samples so buffer memory stays bounded.
    static constexpr int maximumBlockSize = 16384;

    explicit Synth(HostLink& host);
    ~Synth() override;
    Synth(const Synth&) = delete;
    Synth& operator=(const Synth&) = delete;

    // Lifecycle, user-interface thread. activate answers false when it
    // refuses the rate (outside 1 kHz .. 1.536 MHz; the previous one stays).
    bool activate(double sampleRate, int maxBlockSize);
    void deactivate();
    // The two halves of activate, for faces whose hosts announce them one by
    // one (VST 2.x): the rate (false when refused) and the longest block,
    // then resume.
    bool setSampleRate(double rate);
    void setMaxBlockSize(int size);
    void resume();
    // Audio thread: stopping silences the voice at once, without a fade.
    void startProcessing();
    void stopProcessing();
    // Audio thread: the voice silenced, the held keys forgotten.
    void reset();

    enum class Output { replace, add };
    // Audio thread: renders frames into outputs[0] and outputs[1] (either
    // may be null: the block runs without being written). Events are in
    // frame order; one at or past the block's end takes effect from the next
    // block, after the block's last sample. The
    // block is cut at every parameter event: each stretch renders with the
    // values in force at its first sample. A note-on of velocity 0 is a
    // note-off, as MIDI has it: hosts that turn MIDI into typed notes pass
    // MIDI's velocity-0 note-offs on that way, and a note that plays at no
    // velocity would sound nothing anyway.
    void process(std::span<const Event> events, float* const* outputs, int frames, Output mode = Output::replace);

    // User-interface thread, from the host's timer: a MIDI program change
    // deferred to here (see deferMidiProgramChanges) is carried out.
    void idle();
    // Hosts that idle the plug-in get MIDI program changes at their next
    // idle call rather than inside the block (the VST 2.x custom).
    void deferMidiProgramChanges(bool deferred);

    // Parameters by id, their 0..1 value as the program keeps it (switches
    // as 0 or 1, choices snapped); any thread may set.
    float parameter(parameters::Id id) const;
    void setParameter(parameters::Id id, float value);
    // The text a host shows for the current value, and for a value it only
    // considers; and back from a typed text (false: no text of this one).
    std::string parameterText(parameters::Id id) const;
    std::string parameterTextFor(parameters::Id id, float value) const;
    bool parameterFromText(parameters::Id id, const char* text, float& value) const;
    static const char* parameterName(parameters::Id id);
    static const char* parameterLabel(parameters::Id id);

    // MIDI-learn commands the editor (and VST 2.x hosts) send through
    // parameter numbers beyond the sound's: mode (0 off, 0.25 learning,
    // 1 forget everything), select and forget a parameter by number.
    enum class LearnCommand { mode, select, forget };
    void learnCommand(LearnCommand command, float value);
    float learnModeValue() const;

    // Programs, user-interface thread.
    int currentProgram() const;
    void selectProgram(int program);
    std::string programName(int program) const;
    bool copyCurrentProgramTo(int destination);

    // The whole state (every program, its name, the current one) or the
    // current program alone, as the chunk every face saves; a load takes
    // all of it or, when it does not check out, nothing.
    enum class Scope { everything, currentProgram };
    std::vector<unsigned char> saveState(Scope scope);
    bool loadState(const void* data, std::size_t size, Scope scope);

    // The editor, made by the editor library and owned from here.
    void attachEditor(std::unique_ptr<EditorView> editor);
    EditorView* editor() const;

    // EditablePlugin: what the editor asks for.
    float parameterValue(int index) override;
    void beginParameterEdit(int index) override;
    void editParameter(int index, float value) override;
    void endParameterEdit(int index) override;
    int currentProgramNumber() const override;
    std::string programNameAt(int program) override;
    void renameCurrentProgram(const std::string& name) override;
    int selectProgramNumber(int program) override;
    int selectPreviousProgram() override;
    int selectNextProgram() override;
    void copyCurrentProgram() override;
    void pasteProgram() override;
    bool loadProgram(const std::string& path, bool isProgram) override;
    bool saveProgram(const std::string& path, bool isProgram) override;
    bool isLearning() override;
    void setLearnMode(int mode) override;
    void learnParameter(int index) override;
    void forgetParameter(int index) override;
    void exportMidiLearn(const std::string& path) override;
    void importMidiLearn(const std::string& path) override;
    std::string tuningName() override;
    TuningChoice tuningChoice() override;
    std::string loadTuningFile(const std::string& path) override;
    void resetTuning() override;
    void followMtsEsp(bool whileHeld) override;
    const SettingsStore& settingsStore() const override;
    void setProgramDisplay(ProgramDisplay* display) override;
    bool hostCanResize() override;
    bool resizeWindow(int width, int height) override;

    // Which thread calls right now, as the host link is told.
    Thread callingThread() const;
    // While process() runs: the block's frame where the stretch now taken
    // in begins, for faces that give the audio thread's news a frame.
    int stretchStart() const { return stretchFrom; }

    // Read access for tests and benchmarks that look inside.
    const ControlRenderer& controlState() const { return controls; }
    const NoteStack& heldKeys() const { return intake.heldKeys(); }
    const EngineBuffers& blockBuffers() const { return buffers; }
    Voice& voiceEngine() { return voice; }
    int engineBlockSize() const { return blockSize; }
    float engineSampleRate() const { return sampleRate; }
    bool isIgnoringEvents() const { return ignoreEvents.load(std::memory_order_relaxed); }
    bool defersProgramChanges() const { return deferProgramChange.load(std::memory_order_relaxed); }

    // A program change fades the sounding note over this long first.
    static constexpr float programFadeSeconds = 0.004f;

protected:
    friend class SynthProbe; // the tests' window on the engine's state

    // Marks this thread as the audio thread for the length of process().
    class ProcessScope {
    public:
        explicit ProcessScope(const Synth& synth);
        ~ProcessScope();
        ProcessScope(const ProcessScope&) = delete;
        ProcessScope& operator=(const ProcessScope&) = delete;

    private:
        const Synth* previous;
    };
    void loadFactoryBank();
    // Fills all programs from a bank file image; false (nothing changed) when
    // the image is not a bank of this synth.
    bool loadBankImage(const void* data, std::size_t size);
    // Copies all 64 programs of a bank image into the slots, then selects
    // the remembered current one.
    void applyBank(BankFile& bank);
    bool loadProgramFile(const std::string& path);
    bool loadBankFile(const std::string& path);
    void setCurrentProgram(int program);
    // Selects a program for the engine: the caller owns the state.
    void selectOwnedProgram(int program);
    // A MIDI program change on the audio thread: selected at once when the
    // state is free, else at the next block.
    void selectProgramFromMidi(int program);
    void renameProgram(const char* name);
    // Old-format choices rewritten and every value as the program keeps it.
    static void normaliseProgram(ProgramRecord& record);
    // A program selection the host and the editor hear of.
    int selectProgramAndTell(int program);
    void tellValuesChanged();
    void showParameter(int index, float value);
    void showProgramName();
    void showProgramList(bool namesChanged);

    // The engine's side of the hand-off: runs on the audio thread between
    // blocks, or on the calling thread while no audio thread runs.
    bool onEngineThread() const;
    bool onAudioThread() const;
    void applyPendingHere();
    void drainInbox();
    void applyValue(int index, float value);
    void applyProgramValues(const float (&values)[parameters::count]);
    void endProgramFade();
    void resetVoice();
    void applySampleRate(float rate);
    void allocateBuffers();
    std::int32_t idleStartValue() const;

    // A stretch of the block: what the other threads handed over first, then
    // its MIDI through the intake (none between stop and start).
    void beginStretch();
    void takeMidi(std::int32_t offset, const std::uint8_t (&bytes)[3]);
    void takeNote(std::int32_t offset, const Event& note);
    // MidiIntake::Listener: a MIDI program change is selected at once or,
    // for hosts that idle the plug-in, at the next idle call; a learned
    // controller's value is a user's edit.
    void midiProgramChange(int program) override;
    void learnedValue(int parameter, float value) override;
    float tunedPitch(int key, int channel) const override;
    // The stretch [offset, offset + n) of the block, added into the outputs
    // or written over them.
    void renderStretch(float* const* outputs, int offset, int n, Output mode);
    void render(float** outputs, int n, Voice::Into into);
    void processChunk(float** outputs, int offset, int n, std::size_t firstEvent, std::size_t lastEvent,
                      Voice::Into into);

    // The face's link once constructed; until then one that wants nothing,
    // so no face hears from a synth it has not finished making.
    HostLink* host;
    std::unique_ptr<EditorView> editorView;
    ProgramBank programs;
    // The current program's number; the audio thread may change it (a MIDI
    // program change) while the user-interface thread reads it.
    std::atomic<int> program{0};

    SettingsStore settings;
    std::atomic<bool> deferProgramChange{false};
    // A deferred MIDI program change for the next idle call, or -1.
    std::atomic<std::int32_t> deferredProgram{-1};

    // Between the threads: compound changes of the bank and the current
    // program take the ownership; the engine takes on values and programs
    // from the inbox; the thread that runs the engine, none while suspended.
    StateOwnership ownership;
    EngineInbox inbox;
    std::atomic<std::thread::id> engineThread{};
    // Between activate and deactivate, when an audio thread may render.
    std::atomic<bool> resumed{false};

    // The engine's own: the selection it has taken, the program waiting for
    // the sounding note's fade, a MIDI program change waiting for the state.
    std::uint32_t takenSelections = 0;
    float fadingToValues[parameters::count] = {};
    bool fadingToProgram = false;
    ControlEvent noteDuringFade{};
    std::int32_t midiProgramWaiting = -1;

    ProgramDisplay* programDisplay = nullptr;

    float sampleRate = 44100.0f;
    float inverseSampleRate = 1.0f / 44100.0f;
    int blockSize = 256;

    // Which pitch each key plays; note-on asks it.
    Tuning tuning;

    // The values as the engine last took them on; the block driver reads
    // its switches and modes.
    EngineParams engineParams;
    ControlRenderer controls;
    ControlEventList controlEvents;
    EngineBuffers buffers;
    Voice voice;

    float velocityCurveTable[128] = {};
    MidiIntake intake{controls, controlEvents, tuning, *this};
    int stretchFrom = 0;
    std::atomic<bool> ignoreEvents{false};
    LearnCommands learn;
    // Destroyed after the destructor's body, which saves the map.
    const std::shared_ptr<MidiLearnMap> midiLearnMapHold = holdMidiLearnMap();
};

} // namespace core
