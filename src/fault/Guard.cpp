/*
 * Runs a body under a fault trap and turns a fault thrown from it into a report and a false
 * result. Exceptions of other types pass through to the caller.
 */
#include "fault/Guard.h"

#include "fault/Exception.h"
#include "fault/Report.h"
#include "fault/Translator.h"
#include "platform/FaultTrap.h"

#include <atomic>
#include <cfenv>

namespace fault {
namespace {

std::atomic<FaultInjection> faultInjection{nullptr};

} // namespace

namespace detail {

__attribute__((noinline)) bool runGuarded(const char* label, void (*body)(void*), void* context)
{
    // Repeated on every call because the translator belongs to the calling thread.
    installTranslator();
    std::fenv_t entryEnvironment;
    std::fegetenv(&entryEnvironment);
    try {
        platform::FaultTrapScope trap;
        body(context);
    } catch (vstexception::Exception& exception) {
        // A floating-point trap leaves its exception unmasked; the host must
        // not inherit that.
        std::fesetenv(&entryEnvironment);
        // The trap scope has already ended here, so the report runs outside it.
        reportFault(exception, label);
        return false;
    }
    return true;
}

} // namespace detail

void setFaultInjection(FaultInjection hook)
{
    faultInjection.store(hook);
}

void injectFault(const char* label)
{
    if (FaultInjection hook = faultInjection.load())
        hook(label);
}

} // namespace fault
