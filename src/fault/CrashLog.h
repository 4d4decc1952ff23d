#pragma once

#include "platform/FaultRecord.h"

#include <string>

namespace vstexception {
class Exception;
}

namespace fault {

// Appends one entry for exception to folder/baseName.log (baseName.log in the
// current folder when folder is empty). A log that cannot be opened is skipped.
void writeCrashLog(const vstexception::Exception& exception, const std::string& folder, const std::string& baseName);

// The entry's register lines, each ending with a line feed. A 32-bit context
// gives the EAX.. lines with 8 digits; a 64-bit one the RAX.. lines and an
// R8..R15 line with 16 digits.
std::string registerLines(const platform::Context32& context);
std::string registerLines(const platform::Context64& context);

} // namespace fault
