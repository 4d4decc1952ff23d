// What the user reads: fault names, the message text and the crash log.

#include "FaultTestSupport.h"
#include "fault/CrashLog.h"
#include "fault/Exception.h"
#include "fault/FaultMessage.h"
#include "fault/FaultNames.h"
#include "platform/ModuleDirectory.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace faulttest;

namespace {

// The last two rows, 0xC0000006 and 0, are codes without a name of their own and get the fallback.
// The others are compared letter for letter, as users see these strings.
TEST(FaultNames, EveryCodeHasItsName)
{
    const struct {
        std::uint32_t code;
        const char* name;
    } cases[] = {
        {0x80000002, "Datatype Misalignment"}, {0xC0000005, "Access violation"},
        {0xC000001D, "Illegal Instruction"},   {0xC0000025, "Nonccontinuable Exception"},
        {0xC000008D, "Denormal"},              {0xC000008E, "Divide by Zero"},
        {0xC000008F, "Inexact Result"},        {0xC0000090, "Invalid Operation"},
        {0xC0000091, "Overflow"},              {0xC0000092, "Stack Check"},
        {0xC0000093, "Underflow"},             {0xC0000094, "Int Divide by Zero"},
        {0xC0000095, "Int Overflow"},          {0xC0000096, "Priv Instruction"},
        {0xC00000FD, "Stack Overflow"},        {0xC0000006, "Unknown Exception"},
        {0, "Unknown Exception"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(fault::faultName(c.code), c.name) << std::hex << c.code;
}

// Builds an exception with a fixed address and register set, so that registerText can spell out
// the expected dump. An accessType of -1 stands for a fault without a memory access: the fourth
// argument is then 0 instead of 2, and the log line ends after the address.
vstexception::Exception makeException(const char* name, std::int32_t accessType, std::uintptr_t accessAddress)
{
    // Value-initialised, so the segment registers not set below read as zero, which registerText
    // expects for DS, ES, FS and GS.
    platform::Context context{};
    // Values of different lengths show the zero padding: 0x22 must print as 0000000000000022.
    context.rax = 0x1;
    context.rbx = 0x22;
    context.rcx = 0x333;
    context.rdx = 0x4444;
    context.rdi = 0x7fff0000aaaa;
    context.rsi = 0xb;
    context.rbp = 0x7ffc12345670;
    context.rip = 0x5555deadbeef;
    context.rsp = 0x7ffc12345600;
    context.r8 = 8;
    context.r9 = 9;
    // Decimal here, hexadecimal in the log: 10 appears as ...0a, 15 would be ...0f.
    context.r10 = 10;
    context.r11 = 11;
    context.r12 = 12;
    context.r13 = 13;
    context.r14 = 14;
    // Fills all sixteen digits, which a dump cut to 32 bits or printed as signed would get wrong.
    context.r15 = 0xffffffffffffffff;
    context.eFlags = 0x10246;
    context.segCs = 0x33;
    context.segSs = 0x2b;
    return vstexception::Exception(name, 0x5555deadbeef, 0, accessType == -1 ? 0 : 2, accessType, accessAddress,
                                   context);
}

// setLocation takes effect once; a later call leaves both the location and the name alone.
TEST(FaultException, TheFirstLocationStays)
{
    auto exception = makeException("Overflow", -1, 0);
    EXPECT_EQ(exception.location(), "");
    exception.setLocation("Editor::open");
    exception.setLocation("kestu::~kestu");
    EXPECT_EQ(exception.location(), "Editor::open");
    EXPECT_STREQ(exception.what(), "Overflow");
}

// The middle line is name, " in " and location, padded to fifty columns. "Access violation in
// kestu::initprocess" has 38 characters, which leaves 12 blanks, 6 on each side; "Stack Overflow
// in Editor::close" has 31, and its 19 blanks split into 9 and 10.
TEST(FaultMessage, ThreeLinesCentredInFiftyColumns)
{
    const struct {
        const char* name;
        const char* location;
        int before;
        int after;
    } cases[] = {
        {"Access violation", "kestu::initprocess", 6, 6},
        {"Stack Overflow", "Editor::close", 9, 10}, // odd padding: the extra space goes after
        {"Nonccontinuable Exception", "kestu::loadProgram", 1, 2}, // the longest combination
    };
    // The text has 27 characters, so its 23 blanks split into 11 and 12 by the same rule.
    const std::string lastLine = std::string(11, ' ') + "See log file for more info." + std::string(12, ' ');
    for (const auto& c : cases) {
        auto exception = makeException(c.name, -1, 0);
        exception.setLocation(c.location);
        const std::string middle =
            std::string(c.before, ' ') + c.name + " in " + c.location + std::string(c.after, ' ');
        // The first line is fifty blanks, and no newline follows the last.
        EXPECT_EQ(fault::faultMessageText(exception), std::string(50, ' ') + "\n" + middle + "\n" + lastLine);
    }
}

TEST(FaultMessage, GoesToTheSinkWithItsCaption)
{
    // The list is shared between tests, so entries from an earlier one would upset the count
    // below.
    shownMessages().clear();
    fault::setMessageSink(&recordMessage);
    auto exception = makeException("Access violation", 0, 0x10);
    exception.setLocation("kestu::~kestu");
    fault::showFaultMessage(exception);
    // Unhooks the recorder before the checks, so it does not stay installed for later tests.
    fault::setMessageSink(nullptr);
    ASSERT_EQ(shownMessages().size(), 1u);
    EXPECT_EQ(shownMessages()[0].caption, "Exception");
    EXPECT_EQ(shownMessages()[0].text, fault::faultMessageText(exception));
}

const std::string asterisks(80, '*');
// Must agree with the values in makeException; change both together. Register digits are lower
// case, while the address line prints the fault address in upper case.
const std::string registerText = "Registers.\n"
                                 "RAX: 0000000000000001 RBX: 0000000000000022 RCX: 0000000000000333 "
                                 "RDX: 0000000000004444\n"
                                 "RDI: 00007fff0000aaaa RSI: 000000000000000b RBP: 00007ffc12345670 "
                                 "RIP: 00005555deadbeef RSP: 00007ffc12345600\n"
                                 "R8: 0000000000000008 R9: 0000000000000009 R10: 000000000000000a "
                                 "R11: 000000000000000b R12: 000000000000000c R13: 000000000000000d "
                                 "R14: 000000000000000e R15: ffffffffffffffff\n"
                                 "CS: 0000000000000033 SS: 000000000000002b DS: 0000000000000000 "
                                 "ES: 0000000000000000 FS: 0000000000000000 GS: 0000000000000000\n"
                                 "Flags: 0000000000010246\n";

// The file is compared in full after every write, so an entry that replaced or altered an earlier
// one fails at once.
TEST(CrashLog, EntriesAreAppendedInTheirExactFormat)
{
    TempFolder folder;
    const struct {
        const char* name;
        std::int32_t accessType;
        std::uintptr_t accessAddress;
        const char* location;
        // Access types 1 and 8 both print as "wr" and 0 as "rw", followed by the accessed address;
        // -1 prints neither.
        std::string addressLine;
    } cases[] = {
        {"Access violation", 1, 0x18, "kestu::~kestu", "Address: 00005555DEADBEEF wr 0000000000000018"},
        {"Access violation", 0, 0x7f00cafe0040, "kestu::initprocess", "Address: 00005555DEADBEEF rw 00007f00cafe0040"},
        {"Access violation", 8, 0x7f00cafe0000, "Editor::open", "Address: 00005555DEADBEEF wr 00007f00cafe0000"},
        {"Int Divide by Zero", -1, 0, "kestu::loadProgram", "Address: 00005555DEADBEEF"},
    };
    std::string expected;
    for (const auto& c : cases) {
        auto exception = makeException(c.name, c.accessType, c.accessAddress);
        exception.setLocation(c.location);
        fault::writeCrashLog(exception, folder.path(), "kestu");
        // registerText already ends its last line, so the extra newline is the blank line that
        // closes an entry.
        expected += asterisks + "\n" + c.name + " in " + c.location + "\n" + c.addressLine + "\n" + registerText + "\n";
        EXPECT_EQ(readFile(folder.file("kestu.log")), expected);
    }
}

TEST(CrashLog, AnEmptyFolderMeansTheCurrentOneAndAMissingOneDropsTheEntry)
{
    TempFolder folder;
    // The working directory belongs to the whole process, so it is saved here and put back before
    // the checks.
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(folder.path());
    auto exception = makeException("Overflow", -1, 0);
    exception.setLocation("kestu::initprocess");
    fault::writeCrashLog(exception, "", "kestu");
    // Must neither throw nor create the folder, and the entry must not end up in the current
    // folder instead.
    fault::writeCrashLog(exception, folder.file("missing"), "kestu");
    std::filesystem::current_path(previous);

    // Two writes, one entry: the one with the empty folder name.
    EXPECT_EQ(logEntries(readFile(folder.file("kestu.log"))).size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(folder.file("missing")));
}

// The 32-bit overload has its own layout: no line for R8 to R15, and eight digits for segments and
// flags too.
TEST(CrashLog, ThirtyTwoBitRegistersUseEightDigits)
{
    platform::Context32 context{};
    context.eax = 0xdeadbeef;
    context.ebx = 2;
    context.ecx = 3;
    context.edx = 4;
    context.edi = 5;
    context.esi = 6;
    // The leading zeros must survive, as 0012ff70.
    context.ebp = 0x0012ff70;
    context.eip = 0x10001234;
    context.esp = 0x0012ff00;
    context.segCs = 0x1b;
    context.segSs = 0x23;
    context.segDs = 0x23;
    context.segEs = 0x23;
    context.segFs = 0x3b;
    context.segGs = 0;
    context.eFlags = 0x246;
    EXPECT_EQ(fault::registerLines(context),
              "EAX: deadbeef EBX: 00000002 ECX: 00000003 EDX: 00000004\n"
              "EDI: 00000005 ESI: 00000006 EBP: 0012ff70 EIP: 10001234 ESP: 0012ff00\n"
              "CS: 0000001b SS: 00000023 DS: 00000023 ES: 00000023 FS: 0000003b GS: 00000000\n"
              "Flags: 00000246\n");
}

// The separator itself is dropped, so a file in the root gives an empty string. A path without a
// separator comes back whole.
TEST(ModuleDirectory, IsThePathUpToItsLastSeparator)
{
    EXPECT_EQ(platform::directoryOf("/usr/lib/vst/Kestu.so"), "/usr/lib/vst");
    EXPECT_EQ(platform::directoryOf("Kestu.so"), "Kestu.so");
    EXPECT_EQ(platform::directoryOf("/Kestu.so"), "");
}

} // namespace
