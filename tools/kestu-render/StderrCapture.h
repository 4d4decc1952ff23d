#pragma once

// Holds back what a library prints on stderr while it runs. lilv reports a
// bad bundle in several raw lines of its own and has no way to turn that
// off; kestu-render says what went wrong in one line of its own instead.

#include <string>

namespace render {

class StderrCapture {
public:
    StderrCapture();
    // Puts stderr back; anything still held is printed after all.
    ~StderrCapture();
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;

    // Puts stderr back and returns what was held, which is then not printed.
    std::string take();

private:
    void restore();

    int saved_ = -1;
    int capture_ = -1;
};

// The first non-empty line of a library's messages, without the function
// name lilv puts before it ("lilv_lib_open(): error: ..."), for a reason
// given in brackets; empty when there is none.
std::string firstReason(const std::string& messages);

} // namespace render
