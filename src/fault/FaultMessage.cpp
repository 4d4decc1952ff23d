/*
 * Lays a fault out as fixed-width text and passes it to the installed sink or, without one, to the
 * platform's message. The sink pointer is the only shared state.
 */
#include "fault/FaultMessage.h"

#include "fault/Exception.h"
#include "platform/SystemMessage.h"

#include <atomic>

namespace fault {
namespace {

constexpr std::size_t columns = 50;

std::atomic<MessageSink> messageSink{nullptr};

std::string centred(const std::string& text)
{
    // Text of 50 characters or more stays whole and unpadded; 45 characters get 2 spaces before
    // and 3 after.
    const std::size_t padding = text.size() < columns ? columns - text.size() : 0;
    const std::size_t before = padding / 2;
    return std::string(before, ' ') + text + std::string(padding - before, ' ');
}

} // namespace

std::string faultMessageText(const vstexception::Exception& exception)
{
    return std::string(columns, ' ') + "\n" + centred(std::string(exception.what()) + " in " + exception.location())
           + "\n" + centred("See log file for more info.");
}

void showFaultMessage(const vstexception::Exception& exception)
{
    const std::string text = faultMessageText(exception);
    // Loaded once, so the pointer tested is the pointer called even if another thread replaces it.
    if (MessageSink sink = messageSink.load())
        sink("Exception", text);
    else
        platform::showSystemMessage("Exception", text);
}

void setMessageSink(MessageSink sink)
{
    messageSink.store(sink);
}

} // namespace fault
