#pragma once

#include <string>

namespace platform {

// Shows text under caption in a message window above every other window and
// returns once the user has closed it. Without a desktop the text goes to the
// standard error stream instead.
void showSystemMessage(const char* caption, const std::string& text);

} // namespace platform
