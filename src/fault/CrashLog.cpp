/*
 * Turns a caught fault into a block of text and appends it to a log file. writeCrashLog builds the
 * path and opens the file, entry assembles the block, and addressLine and registerLines supply its
 * parts. The whole text is put together first and handed over in one write, and nothing is kept
 * between calls.
 */
#include "fault/CrashLog.h"

#include "fault/Exception.h"
#include "platform/ModuleDirectory.h"

#include <cinttypes>
#include <cstdio>
#include <initializer_list>

namespace fault {
namespace {

struct Register {
    const char* name;
    std::uint64_t value;
};

// "NAME: value" pairs separated by single spaces; digits is the register width.
std::string line(std::initializer_list<Register> registers, int digits)
{
    std::string text;
    for (const Register& reg : registers) {
        char field[48];
        // The star takes its width from digits, so 0x1f at 8 digits prints as "EAX: 0000001f". An
        // empty text marks the first pair, which gets no leading space.
        std::snprintf(field, sizeof field, "%s%s: %0*" PRIx64, text.empty() ? "" : " ", reg.name, digits, reg.value);
        text += field;
    }
    return text + "\n";
}

std::string addressLine(const vstexception::Exception& exception)
{
    // Two hex digits per byte: 8 on a 32-bit build, 16 on a 64-bit one.
    constexpr int digits = 2 * sizeof(std::uintptr_t);
    char text[80];
    int length = std::snprintf(text, sizeof text, "Address: %0*" PRIXPTR, digits, exception.faultAddress());
    // An access type of -1 means there is no accessed address to show, so the line ends after the
    // fault address.
    if (exception.accessType() != -1)
        std::snprintf(text + length, sizeof text - length, "%s%0*" PRIxPTR, exception.accessType() == 0 ? " rw " : " wr ",
                      digits, exception.accessAddress());
    return std::string(text) + "\n";
}

std::string entry(const vstexception::Exception& exception)
{
    // The type of context() selects the registerLines overload at compile time. The extra line
    // feed leaves a blank line between entries.
    return std::string(80, '*') + "\n" + exception.what() + " in " + exception.location() + "\n"
           + addressLine(exception) + "Registers.\n" + registerLines(exception.context()) + "\n";
}

} // namespace

std::string registerLines(const platform::Context32& c)
{
    constexpr int digits = 8;
    return line({{"EAX", c.eax}, {"EBX", c.ebx}, {"ECX", c.ecx}, {"EDX", c.edx}}, digits)
           + line({{"EDI", c.edi}, {"ESI", c.esi}, {"EBP", c.ebp}, {"EIP", c.eip}, {"ESP", c.esp}}, digits)
           + line({{"CS", c.segCs}, {"SS", c.segSs}, {"DS", c.segDs}, {"ES", c.segEs}, {"FS", c.segFs},
                   {"GS", c.segGs}},
                  digits)
           + line({{"Flags", c.eFlags}}, digits);
}

std::string registerLines(const platform::Context64& c)
{
    constexpr int digits = 16;
    return line({{"RAX", c.rax}, {"RBX", c.rbx}, {"RCX", c.rcx}, {"RDX", c.rdx}}, digits)
           + line({{"RDI", c.rdi}, {"RSI", c.rsi}, {"RBP", c.rbp}, {"RIP", c.rip}, {"RSP", c.rsp}}, digits)
           + line({{"R8", c.r8}, {"R9", c.r9}, {"R10", c.r10}, {"R11", c.r11}, {"R12", c.r12}, {"R13", c.r13},
                   {"R14", c.r14}, {"R15", c.r15}},
                  digits)
           + line({{"CS", c.segCs}, {"SS", c.segSs}, {"DS", c.segDs}, {"ES", c.segEs}, {"FS", c.segFs},
                   {"GS", c.segGs}},
                  digits)
           + line({{"Flags", c.eFlags}}, digits);
}

void writeCrashLog(const vstexception::Exception& exception, const std::string& folder, const std::string& baseName)
{
    const std::string fileName = baseName + ".log";
    // An empty folder must add no separator, since a leading one could turn the relative name into
    // a path from the root.
    const std::string path = folder.empty() ? fileName : folder + platform::pathSeparator + fileName;
    // Binary mode: every line ends with a bare line feed on every system.
    std::FILE* log = std::fopen(path.c_str(), "ab");
    if (log == nullptr)
        return;
    const std::string text = entry(exception);
    std::fwrite(text.data(), 1, text.size(), log);
    std::fclose(log);
}

} // namespace fault
