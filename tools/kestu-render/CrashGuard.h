#pragma once

// A plug-in that faults takes the whole process with it. These handlers turn
// the fault into one line on stderr and a distinct exit code, and remove the
// half-written output file.

namespace render {

constexpr int kExitCrash = 6;

void installCrashHandlers();

// The file to delete if a fault ends the process; null when there is none.
// The text must stay alive while it is set.
void setPartialOutput(const char* path);

} // namespace render
