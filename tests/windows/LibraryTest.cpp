// Kestu.dll as a Windows host meets it: loaded, opened and closed, unloaded,
// and the host's own exception handling untouched afterwards.

#include "vst2/Vst2Abi.h"

#include <gtest/gtest.h>

#include <string>
#include <windows.h>

namespace {

std::string libraryPath()
{
    char own[2048] = {};
    GetModuleFileNameA(nullptr, own, sizeof own);
    std::string path(own);
    return path.substr(0, path.find_last_of('\\') + 1) + KESTU_LIBRARY_FROM_TEST;
}

vst::VstIntPtr VST_CALL hostCallback(vst::AEffect*, vst::VstInt32 opcode, vst::VstInt32, vst::VstIntPtr, void*, float)
{
    return opcode == vst::audioMasterVersion ? 2400 : 0;
}

using EntryPoint = vst::AEffect*(VST_CALL*)(vst::HostCallback);

// The host's own handler: it makes its sentinel page writable, so the
// faulting write is repeated and succeeds.
char* sentinel = nullptr;
int hostHandlerCalls = 0;

LONG CALLBACK hostHandler(EXCEPTION_POINTERS* pointers)
{
    const EXCEPTION_RECORD& record = *pointers->ExceptionRecord;
    if (record.ExceptionCode != EXCEPTION_ACCESS_VIOLATION || record.NumberParameters < 2 ||
        reinterpret_cast<char*>(record.ExceptionInformation[1]) != sentinel)
        return EXCEPTION_CONTINUE_SEARCH;
    ++hostHandlerCalls;
    DWORD previous = 0;
    VirtualProtect(sentinel, 4096, PAGE_READWRITE, &previous);
    return EXCEPTION_CONTINUE_EXECUTION;
}

TEST(KestuLibrary, ExportsItsEntryPointsAndLeavesNothingBehindWhenUnloaded)
{
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        HMODULE library = LoadLibraryA(libraryPath().c_str());
        ASSERT_NE(library, nullptr) << libraryPath();
        auto entry = reinterpret_cast<EntryPoint>(reinterpret_cast<void*>(GetProcAddress(library, "VSTPluginMain")));
        auto main = reinterpret_cast<EntryPoint>(reinterpret_cast<void*>(GetProcAddress(library, "main")));
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(main, entry) << "main is VSTPluginMain under a second name";

        vst::AEffect* effect = entry(&hostCallback);
        ASSERT_NE(effect, nullptr);
        EXPECT_EQ(effect->magic, vst::kEffectMagic);
        // A block size change runs a guarded operation: the fault trap is
        // installed now.
        effect->dispatcher(effect, vst::effSetSampleRate, 0, 0, nullptr, 48000.0f);
        effect->dispatcher(effect, vst::effSetBlockSize, 0, 512, nullptr, 0.0f);
        effect->dispatcher(effect, vst::effClose, 0, 0, nullptr, 0.0f);
        ASSERT_TRUE(FreeLibrary(library));
        EXPECT_EQ(GetModuleHandleA("Kestu.dll"), nullptr) << "still loaded after FreeLibrary";
    }

    // With the library gone, a fault of the host's reaches the host's own
    // handler, and nothing of ours is called into unmapped code.
    sentinel = static_cast<char*>(VirtualAlloc(nullptr, 4096, MEM_RESERVE | MEM_COMMIT, PAGE_NOACCESS));
    ASSERT_NE(sentinel, nullptr);
    void* handler = AddVectoredExceptionHandler(0, &hostHandler);
    *reinterpret_cast<volatile int*>(sentinel) = 1;
    EXPECT_EQ(hostHandlerCalls, 1);
    RemoveVectoredExceptionHandler(handler);
    VirtualFree(sentinel, 0, MEM_RELEASE);
}

} // namespace
