#pragma once

namespace vstexception {
class Exception;
}

namespace fault {

// The guard's catch step: names the operation, shows the message and, once
// the user has closed it, appends the crash log entry.
void reportFault(vstexception::Exception& exception, const char* label);

// Test seam: the folder reportFault writes the log to. nullptr restores the
// library's own folder.
void setCrashLogFolder(const char* folder);

} // namespace fault
