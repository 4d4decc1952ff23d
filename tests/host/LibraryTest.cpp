// The built Kestu.so loaded the way hosts load it.

#include "programs/ParameterTable.h"
#include "support/FakeHost.h"
#include "vst2/Vst2Abi.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdlib>
#include <string>
#include <vector>

using namespace vst;

namespace {

using EntryPoint = AEffect* (*)(HostCallback);

class LibraryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // RTLD_NOW makes an unresolved function fail here instead of at its first call, and
        // RTLD_LOCAL keeps the library's symbols from serving later loads.
        handle = dlopen(KESTU_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handle, nullptr) << dlerror();
    }
    void TearDown() override
    {
        // TearDown also runs after a failed load, when there is nothing to close.
        if (handle != nullptr)
            dlclose(handle);
    }
    // The lookup goes through the library's handle, so "main" does not find the test program's own
    // main. An unknown name gives null.
    EntryPoint entry(const char* name) { return reinterpret_cast<EntryPoint>(dlsym(handle, name)); }

    void* handle = nullptr;
};

VstIntPtr dispatch(AEffect* effect, VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr,
                   float opt = 0.0f)
{
    return effect->dispatcher(effect, opcode, index, value, ptr, opt);
}

} // namespace

TEST_F(LibraryTest, BothEntryPointsCreateAPlugin)
{
    for (const char* name : {"VSTPluginMain", "main"}) {
        SCOPED_TRACE(name);
        FakeHost host;
        EntryPoint create = entry(name);
        ASSERT_NE(create, nullptr);
        AEffect* effect = create(&FakeHost::callback);
        ASSERT_NE(effect, nullptr);
        EXPECT_EQ(effect->magic, kEffectMagic);
        EXPECT_EQ(effect->uniqueID, fourCharCode('V', 'o', 'k', '1'));
        ASSERT_FALSE(host.calls.empty());
        // The host is asked for its version before anything else, while the plug-in is still being
        // created.
        EXPECT_EQ(host.calls.front().opcode, audioMasterVersion);
        // effClose comes last in each session; the effect is not used after it.
        EXPECT_EQ(dispatch(effect, effClose), 1);
    }
}

TEST_F(LibraryTest, HostAnsweringVersionZeroGetsNothing)
{
    FakeHost host;
    // Must be set before the entry points are called, since the version is asked for during
    // creation.
    host.versionAnswer = 0;
    EXPECT_EQ(entry("main")(&FakeHost::callback), nullptr);
    EXPECT_EQ(entry("VSTPluginMain")(&FakeHost::callback), nullptr);
    EXPECT_EQ(entry("VSTPluginMain")(nullptr), nullptr);
}

TEST_F(LibraryTest, TypicalHostSession)
{
    FakeHost host;
    AEffect* effect = entry("VSTPluginMain")(&FakeHost::callback);
    ASSERT_NE(effect, nullptr);
    dispatch(effect, effOpen);
    // The sample rate travels in the float argument, the block size below in the integer value.
    dispatch(effect, effSetSampleRate, 0, 0, nullptr, 48000.0f);
    dispatch(effect, effSetBlockSize, 0, 512);
    dispatch(effect, effMainsChanged, 0, 1);
    dispatch(effect, effStartProcess);

    std::vector<float> left(512), right(512);
    float* outputs[2] = {left.data(), right.data()};
    for (int block = 0; block < 20; ++block) {
        // Lives until the end of the block, so the event list stays valid through both render
        // calls.
        MidiBlock midi;
        // Block 0 starts note 48 and block 2 ends it (48 + 2 - 2); block 4 starts 52 and block 6
        // ends it. The last pair is blocks 16 and 18, so no note is left sounding without its
        // note-off.
        if (block % 4 == 0)
            midi.noteOn(block, 48 + block, 100);
        if (block % 4 == 2)
            midi.noteOff(300, 48 + block - 2);
        dispatch(effect, effProcessEvents, 0, 0, midi.list());
        effect->processReplacing(effect, nullptr, outputs, 512);
        effect->process(effect, nullptr, outputs, 512);
    }

    // Shuts down in the reverse order of the start: processing first, then the mains, then the
    // effect.
    dispatch(effect, effStopProcess);
    dispatch(effect, effMainsChanged, 0, 0);
    EXPECT_EQ(dispatch(effect, effClose), 1);
}

TEST_F(LibraryTest, TheEditorIsAnnouncedAndWithoutADisplayItStaysClosed)
{
    // No X server to talk to: the host keeps its own controls.
    const char* display = std::getenv("DISPLAY");
    const std::string previous = display != nullptr ? display : "";
    unsetenv("DISPLAY");

    FakeHost host;
    AEffect* effect = entry("VSTPluginMain")(&FakeHost::callback);
    ASSERT_NE(effect, nullptr);
    EXPECT_NE(effect->flags & effFlagsHasEditor, 0);
    ERect* rect = nullptr;
    ASSERT_EQ(dispatch(effect, effEditGetRect, 0, 0, &rect), 1);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->right, 632);
    EXPECT_EQ(rect->bottom, 479);

    int parent = 0;
    EXPECT_EQ(dispatch(effect, effEditOpen, 0, 0, &parent), 0);
    dispatch(effect, effEditIdle);
    effect->setParameter(effect, parameters::kCutoff, 0.25f);
    EXPECT_EQ(effect->getParameter(effect, parameters::kCutoff), 0.25f);
    dispatch(effect, effEditClose);
    EXPECT_EQ(dispatch(effect, effClose), 1);

    if (display != nullptr)
        setenv("DISPLAY", previous.c_str(), 1);
}
