#include "fault/Report.h"

#include "fault/CrashLog.h"
#include "fault/Exception.h"
#include "fault/FaultMessage.h"
#include "platform/ModuleDirectory.h"

#include <optional>
#include <string>

namespace fault {
namespace {

// Set only by tests before they fault, never while a report runs.
std::optional<std::string> folderOverride;

} // namespace

void reportFault(vstexception::Exception& exception, const char* label)
{
    exception.setLocation(label);
    showFaultMessage(exception);
    writeCrashLog(exception, folderOverride ? *folderOverride : platform::moduleDirectory(), "kestu");
}

void setCrashLogFolder(const char* folder)
{
    if (folder != nullptr)
        folderOverride = folder;
    else
        folderOverride.reset();
}

} // namespace fault
