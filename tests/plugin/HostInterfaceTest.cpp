// What a host sees through the descriptor and the dispatcher.

#include "PluginFixture.h"
#include "version/KestuVersion.h"

#include <cstring>
#include <string>

using namespace vst;

namespace {

// Plays the host's part against a freshly built plugin: it reads the fields of the AEffect record
// and sends opcodes through the record's own function pointer. The record is passed back as the
// first argument, which is how the plugin finds its object, and arguments a test leaves out travel
// as zero or null. Answers come back as the return value, as text or properties written through
// the pointer, or as calls recorded by the fake host. The closing test gives up the fixture's
// ownership, so nothing may use the plugin after it.
VstIntPtr dispatch(AEffect* effect, VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr,
                   float opt = 0.0f)
{
    return effect->dispatcher(effect, opcode, index, value, ptr, opt);
}

} // namespace

TEST_F(PluginTest, DescriptorAfterConstruction)
{
    const AEffect* effect = plugin->getAeffect();
    EXPECT_EQ(effect->magic, fourCharCode('V', 's', 't', 'P'));
    EXPECT_EQ(effect->numPrograms, 64);
    EXPECT_EQ(effect->numParams, 62);
    EXPECT_EQ(effect->numInputs, 0);
    EXPECT_EQ(effect->numOutputs, 2);
    const VstInt32 expected = effFlagsCanReplacing | effFlagsIsSynth | effFlagsProgramChunks;
    EXPECT_EQ(effect->flags & expected, expected);
    EXPECT_EQ(effect->flags & (effFlagsHasVu | effFlagsHasClip), 0);
    EXPECT_EQ(effect->initialDelay, 0);
    EXPECT_EQ(effect->realQualities, 0);
    EXPECT_EQ(effect->offQualities, 0);
    EXPECT_EQ(effect->ioRatio, 1.0f);
    EXPECT_EQ(effect->uniqueID, 0x566F6B31); // 'Vok1'
    EXPECT_EQ(effect->version, 1);
    EXPECT_EQ(effect->object, static_cast<void*>(static_cast<AudioEffectX*>(plugin.get())));
}

TEST_F(PluginTest, NumericOpcodeAnswers)
{
    AEffect* effect = plugin->getAeffect();
    struct Case {
        VstInt32 opcode;
        VstIntPtr answer;
    } cases[] = {
        {effGetPlugCategory, kPlugCategSynth},
        {effGetVendorVersion, kestu_version::vst2VendorVersion},
        {effGetVstVersion, 2400},
        {effIdle, 1},
        {effStartProcess, 1},
        {effStopProcess, 1},
        {effKeysRequired, 1},
        {effCanBeAutomated, 1},
        {effGetProgram, 0},
        {effVendorSpecific, 0},
        {effGetTailSize, 0},
        {effSetBypass, 0},
        {effString2Parameter, 0},
        {effGetChunk, 0},
        {effEditOpen, 0},
        {effEditGetRect, 0},
        {9999, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(dispatch(effect, c.opcode), c.answer) << "opcode " << c.opcode;

    MidiBlock empty;
    EXPECT_EQ(dispatch(effect, effProcessEvents, 0, 0, empty.list()), 1);
}

TEST_F(PluginTest, IdentityTexts)
{
    AEffect* effect = plugin->getAeffect();
    struct Case {
        VstInt32 opcode;
        const char* text;
    } cases[] = {{effGetEffectName, "Kestu"}, {effGetVendorString, "Nerovask"}, {effGetProductString, "Kestu"}};
    for (const auto& c : cases) {
        char text[kVstMaxVendorStrLen];
        // With no zero byte in the buffer beforehand, the terminator has to come from the plugin.
        // A zeroed buffer would hide a missing one.
        std::memset(text, 'x', sizeof text);
        EXPECT_EQ(dispatch(effect, c.opcode, 0, 0, text), 1);
        EXPECT_STREQ(text, c.text);
    }
}

TEST_F(PluginTest, CanDoAcceptsExactlyTheTwoEventTexts)
{
    AEffect* effect = plugin->getAeffect();
    struct Case {
        const char* text;
        VstIntPtr answer;
    } cases[] = {
        {"receiveVstEvents", 1},     {"receiveVstMidiEvent", 1},  {"receiveVstEvent", -1},
        {"receiveVstEventsX", -1},   {"ReceiveVstEvents", -1},    {"receivevstmidievent", -1},
        {"receiveVstMidiEvents", -1}, {"sendVstMidiEvent", -1},   {"", -1},
        {"receiveVstTimeInfo", -1},
    };
    for (const auto& c : cases) {
        // The dispatcher takes a non-const pointer, so the literal is copied into a writable
        // string.
        std::string text = c.text;
        EXPECT_EQ(dispatch(effect, effCanDo, 0, 0, text.data()), c.answer) << c.text;
    }
}

TEST_F(PluginTest, OutputPropertiesForTheTwoOutputsOnly)
{
    AEffect* effect = plugin->getAeffect();
    for (VstInt32 index : {0, 1}) {
        VstPinProperties properties{};
        EXPECT_EQ(dispatch(effect, effGetOutputProperties, index, 0, &properties), 1);
        EXPECT_STREQ(properties.label, "Kestu");
        EXPECT_EQ(properties.flags, kVstPinIsActive | kVstPinIsStereo);
    }
    // Index 2 is the first past the end, and -1 catches a check that tests just the upper bound.
    for (VstInt32 index : {2, -1, 64}) {
        VstPinProperties properties;
        std::memset(&properties, 0x5A, sizeof properties);
        EXPECT_EQ(dispatch(effect, effGetOutputProperties, index, 0, &properties), 0);
        EXPECT_EQ(static_cast<unsigned char>(properties.label[0]), 0x5A) << "nothing written for " << index;
    }
}

TEST_F(PluginTest, MouseWheelMessageWithoutEditorAnswersZero)
{
    AEffect* effect = plugin->getAeffect();
    EXPECT_EQ(dispatch(effect, effVendorSpecific, fourCharCode('s', 't', 'C', 'A'), fourCharCode('W', 'h', 'e', 'e'),
                       nullptr, 1.0f),
              0);
}

TEST_F(PluginTest, NullPointersFromTheHostAreSurvived)
{
    AEffect* effect = plugin->getAeffect();
    // The answers are ignored on purpose: the test passes if each call returns.
    for (VstInt32 opcode : {effCanDo, effGetEffectName, effGetVendorString, effGetProgramName, effGetParamName,
                            effGetParamDisplay, effGetParamLabel, effGetOutputProperties, effProcessEvents,
                            effSetProgramName, effGetProgramNameIndexed, effEditGetRect})
        dispatch(effect, opcode, 0, 0, nullptr);
    plugin->process(nullptr, nullptr, 64);
    plugin->processReplacing(nullptr, nullptr, 64);
}

TEST_F(PluginTest, HostSetUpRequestsIdleAndMidi)
{
    AEffect* effect = plugin->getAeffect();
    // Drops whatever the host recorded before, so the counts below belong to this one opcode.
    host.calls.clear();
    dispatch(effect, effMainsChanged, 0, 1);
    EXPECT_EQ(host.count(audioMasterNeedIdle), 1);
    ASSERT_EQ(host.count(audioMasterWantMidi), 1);
    for (const auto& call : host.calls) {
        if (call.opcode == audioMasterWantMidi) {
            EXPECT_EQ(call.value, 1);
        }
    }
}

TEST_F(PluginTest, CloseDestroysTheObject)
{
    // effClose deletes the plugin, so the fixture must let go of it first or it would be deleted
    // twice. The record goes with it and must not be read after the call.
    AEffect* effect = plugin.release()->getAeffect();
    EXPECT_EQ(dispatch(effect, effClose), 1);
}
