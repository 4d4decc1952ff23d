/*
 * Turns a fatal fault or an abort on Windows into an orderly exit. The exception filter and the
 * SIGABRT handler both end in one function that tries to delete the registered output file, writes
 * a line to stderr and leaves with kExitCrash. The path reaches it through a shared atomic
 * pointer, set separately from installing the handlers.
 */
#include "CrashGuard.h"

#include <atomic>
#include <csignal>
#include <cstring>
#include <windows.h>

namespace render {

namespace {

// Atomic because the fault may strike on another thread than the one that set the path.
std::atomic<const char*> partialOutput{nullptr};

[[noreturn]] void crashed(const char* what)
{
    if (const char* path = partialOutput.load())
        DeleteFileA(path);
    // Writing to the raw handle goes round the C runtime's stdio, whose locks and buffers the
    // fault may have left in a bad state.
    const HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
    DWORD written = 0;
    const char* prefix = "kestu-render: error: crashed while rendering (";
    WriteFile(err, prefix, DWORD(std::strlen(prefix)), &written, nullptr);
    WriteFile(err, what, DWORD(std::strlen(what)), &written, nullptr);
    WriteFile(err, ")\n", 2, &written, nullptr);
    ExitProcess(kExitCrash);
}

const char* faultName(DWORD code)
{
    switch (code) {
    case EXCEPTION_ACCESS_VIOLATION:
    case EXCEPTION_IN_PAGE_ERROR:
        return "access violation";
    case EXCEPTION_INT_DIVIDE_BY_ZERO:
    case EXCEPTION_INT_OVERFLOW:
    case EXCEPTION_FLT_DIVIDE_BY_ZERO:
    case EXCEPTION_FLT_INVALID_OPERATION:
    case EXCEPTION_FLT_OVERFLOW:
    case EXCEPTION_FLT_UNDERFLOW:
        return "arithmetic exception";
    case EXCEPTION_ILLEGAL_INSTRUCTION:
    case EXCEPTION_PRIV_INSTRUCTION:
        return "illegal instruction";
    case EXCEPTION_STACK_OVERFLOW:
        return "stack overflow";
    default:
        return "unhandled exception";
    }
}

// Reached only when nothing else in the process handled the fault, the
// plug-in's own guards included.
LONG WINAPI onUnhandledException(EXCEPTION_POINTERS* pointers)
{
    crashed(faultName(pointers->ExceptionRecord->ExceptionCode));
}

extern "C" void onAbort(int) { crashed("aborted"); }

} // namespace

void installCrashHandlers()
{
    SetUnhandledExceptionFilter(&onUnhandledException);
    std::signal(SIGABRT, &onAbort);
}

void setPartialOutput(const char* path) { partialOutput.store(path); }

} // namespace render
