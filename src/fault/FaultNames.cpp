/*
 * Finds a fault's name by a linear search through a constant table. The results point to string
 * literals, so they stay valid for the whole run and must not be freed.
 */
#include "fault/FaultNames.h"

#include "platform/FaultRecord.h"

namespace fault {
namespace {

// One table row; the name must be a literal or live as long, because faultName hands out the
// pointer itself.
struct NamedCode {
    std::uint32_t code;
    const char* name;
};

namespace code = platform::faultcode;

// The texts are what users and their bug reports know; the doubled "c" stays.
constexpr NamedCode names[] = {
    {code::datatypeMisalignment, "Datatype Misalignment"},
    {code::accessViolation, "Access violation"},
    {code::illegalInstruction, "Illegal Instruction"},
    {code::noncontinuableException, "Nonccontinuable Exception"},
    {code::floatDenormalOperand, "Denormal"},
    {code::floatDivideByZero, "Divide by Zero"},
    {code::floatInexactResult, "Inexact Result"},
    {code::floatInvalidOperation, "Invalid Operation"},
    {code::floatOverflow, "Overflow"},
    {code::floatStackCheck, "Stack Check"},
    {code::floatUnderflow, "Underflow"},
    {code::integerDivideByZero, "Int Divide by Zero"},
    {code::integerOverflow, "Int Overflow"},
    {code::privilegedInstruction, "Priv Instruction"},
    {code::stackOverflow, "Stack Overflow"},
};

} // namespace

const char* faultName(std::uint32_t faultCode)
{
    // The first match wins, so a second row with the same code would never be reached.
    for (const NamedCode& entry : names)
        if (entry.code == faultCode)
            return entry.name;
    return "Unknown Exception";
}

} // namespace fault
