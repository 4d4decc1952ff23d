#pragma once

#include <string>

// Why a tuning file was refused: the line (1-based, 0 for the file as a
// whole) and what is wrong there, in words for the user.
struct ReadError {
    int line = 0;
    std::string fault;

    std::string message() const
    {
        return line > 0 ? "line " + std::to_string(line) + ": " + fault : fault;
    }
};
