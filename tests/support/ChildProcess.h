#pragma once

// Runs one part of a test in a forked child process while the test process
// runs the other, for checks that two processes can share a resource.

#include <sys/wait.h>
#include <unistd.h>

// True when both parts ran and the child exited normally with status 0.
template <class ChildPart, class ParentPart>
bool runAlongsideChildProcess(ChildPart childPart, ParentPart parentPart)
{
    const pid_t child = fork();
    if (child < 0)
        return false;
    if (child == 0) {
        childPart();
        _exit(0); // never back into the test framework
    }
    parentPart();
    int status = 0;
    return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
