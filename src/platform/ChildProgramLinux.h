#pragma once

#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

// Starting the desktop's helper programs (file dialogs, the browser) from
// inside a host's process: never through a shell, so paths and names reach
// the program literally, with the signal state a fresh program expects and
// none of the host's open files.

namespace platform {

// The full path of an executable file named `name` in a folder of PATH, or
// an empty text when there is none.
std::string findProgramOnPath(const std::string& name);

struct ProgramOutput {
    bool started = false;   // false: the program could not be run at all
    bool exitedOk = false;  // it ended normally with status 0 (or its status was taken by the host)
    bool truncated = false; // it printed more than the limit; the rest was thrown away
    std::string standardOutput;
};

// Runs `program` (a full path) with `arguments` (argv[1] onwards) and
// returns what it wrote to its standard output once it has ended. Standard
// input and error are /dev/null. The child is always reaped, including when
// it crashes, floods its output or closes it and lingers. `whileRunning`
// is called with the child's process id every few tens of milliseconds
// while it runs.
ProgramOutput runProgram(const std::string& program, const std::vector<std::string>& arguments,
                         const std::function<void(pid_t)>& whileRunning = {}, std::size_t outputLimit = 65536);

// Starts `program` with `arguments` and returns at once, without keeping a
// child behind: the program runs as a grandchild (in a session of its own,
// through setsid --fork) that the system's reaper adopts, so neither a
// zombie nor a thread of ours outlives the call. False when the program is
// not executable or setsid is missing.
bool startDetachedProgram(const std::string& program, const std::vector<std::string>& arguments);

} // namespace platform
