#pragma once

#include <string>

namespace vstexception {
class Exception;
}

namespace fault {

// The message's three lines: a blank line of 50 columns, then the fault with
// its location and the pointer to the log, each centred in 50 columns.
std::string faultMessageText(const vstexception::Exception& exception);

// Shows the fault to the user with the caption "Exception" and returns once
// the message is closed.
void showFaultMessage(const vstexception::Exception& exception);

// Test seam: what showFaultMessage does (default: platform system-modal message).
using MessageSink = void (*)(const char* caption, const std::string& text);
void setMessageSink(MessageSink sink); // nullptr restores the default

} // namespace fault
