#include "StderrCapture.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace render {

StderrCapture::StderrCapture()
{
    std::fflush(stderr);
    std::FILE* file = std::tmpfile();
    if (file == nullptr)
        return;
    capture_ = dup(fileno(file));
    std::fclose(file); // the open descriptor keeps the unnamed file
    saved_ = capture_ >= 0 ? dup(STDERR_FILENO) : -1;
    if (saved_ < 0 || dup2(capture_, STDERR_FILENO) < 0) {
        if (saved_ >= 0)
            close(saved_);
        if (capture_ >= 0)
            close(capture_);
        saved_ = capture_ = -1;
    }
}

StderrCapture::~StderrCapture()
{
    const std::string held = take();
    if (!held.empty())
        std::fputs(held.c_str(), stderr);
}

void StderrCapture::restore()
{
    if (saved_ < 0)
        return;
    std::fflush(stderr);
    dup2(saved_, STDERR_FILENO);
    close(saved_);
    saved_ = -1;
}

std::string StderrCapture::take()
{
    restore();
    std::string held;
    if (capture_ < 0)
        return held;
    char buffer[4096];
    ssize_t got = 0;
    if (lseek(capture_, 0, SEEK_SET) == 0)
        while ((got = read(capture_, buffer, sizeof buffer)) > 0)
            held.append(buffer, std::size_t(got));
    close(capture_);
    capture_ = -1;
    return held;
}

std::string firstReason(const std::string& messages)
{
    std::size_t start = 0;
    while (start < messages.size()) {
        std::size_t end = messages.find('\n', start);
        if (end == std::string::npos)
            end = messages.size();
        std::string line = messages.substr(start, end - start);
        start = end + 1;
        const std::size_t marker = line.find("error: ");
        if (marker != std::string::npos)
            line = line.substr(marker + 7);
        while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
            line.pop_back();
        if (!line.empty())
            return line;
    }
    return {};
}

} // namespace render
