/*
 * Converts a platform fault record into a C++ exception, which the guard that installed the
 * translator can catch.
 */
#include "fault/Translator.h"

#include "fault/Exception.h"
#include "fault/FaultNames.h"
#include "platform/FaultTrap.h"

namespace fault {

void translateFault(std::uint32_t code, platform::ExceptionPointers* pointers)
{
    const platform::ExceptionRecord& record = *pointers->record;
    // The information array is read only for an access violation; other faults get -1 and 0, and
    // the log tests for that -1.
    const bool accessViolation = code == platform::faultcode::accessViolation;
    throw vstexception::Exception(faultName(code), record.address, record.flags, record.numberParameters,
                                  accessViolation ? static_cast<std::int32_t>(record.information[0]) : -1,
                                  accessViolation ? record.information[1] : 0, *pointers->context);
}

void installTranslator()
{
    platform::setFaultTranslator(&translateFault);
}

} // namespace fault
