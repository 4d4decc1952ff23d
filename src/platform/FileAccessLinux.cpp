#include "platform/FileAccess.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

bool writeAll(int fd, const unsigned char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

std::string folderOf(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// A fresh name beside the target, created exclusively; open applies the
// umask itself, which reading the umask could not do thread-safely.
int createTemporary(const std::string& path, std::string& temporary, mode_t mode)
{
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 16; ++attempt) {
        temporary = path + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1));
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// The file a write really replaces: a link's target, so a link the user made
// (a dotfiles folder, a preset library elsewhere) stays a link.
std::string resolvedTarget(const std::string& path)
{
    struct stat link {};
    if (::lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode))
        return path;
    char* real = ::realpath(path.c_str(), nullptr);
    if (real == nullptr)
        return path;
    std::string target(real);
    std::free(real);
    return target;
}

} // namespace

ReadResult readFileBounded(const std::string& path, std::size_t maximumSize, std::vector<unsigned char>& contents)
{
    contents.clear();
    if (path.empty())
        return ReadResult::missing;
    // Non-blocking open: a FIFO must not stall the caller before fstat refuses it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return errno == ENOENT || errno == ENOTDIR ? ReadResult::missing : ReadResult::failed;

    ReadResult result = ReadResult::ok;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        result = ReadResult::failed;
    } else if (static_cast<unsigned long long>(info.st_size) > maximumSize) {
        result = ReadResult::tooLarge;
    } else {
        // The file may grow while it is read; one byte beyond the limit tells.
        contents.resize(maximumSize + 1);
        std::size_t total = 0;
        while (total < contents.size()) {
            const ssize_t got = ::read(fd, contents.data() + total, contents.size() - total);
            if (got < 0) {
                if (errno == EINTR)
                    continue;
                result = ReadResult::failed;
                break;
            }
            if (got == 0)
                break;
            total += static_cast<std::size_t>(got);
        }
        if (result == ReadResult::ok && total > maximumSize)
            result = ReadResult::tooLarge;
        contents.resize(result == ReadResult::ok ? total : 0);
    }
    ::close(fd);
    if (result != ReadResult::ok)
        contents.clear();
    return result;
}

bool writeFileAtomically(const std::string& given, const unsigned char* data, std::size_t size, unsigned newFileMode)
{
    if (given.empty())
        return false;
    const std::string path = resolvedTarget(given);
    std::string temporary;
    const int fd = createTemporary(path, temporary, static_cast<mode_t>(newFileMode & 0777));
    if (fd < 0)
        return false;

    bool ok = writeAll(fd, data, size);
    struct stat existing {};
    if (ok && ::stat(path.c_str(), &existing) == 0)
        ok = ::fchmod(fd, existing.st_mode & 07777) == 0;
    ok = ok && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    if (ok)
        ok = ::rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok) {
        ::unlink(temporary.c_str());
        return false;
    }
    // Make the rename itself durable; a failure here loses nothing already written.
    const int folder = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return true;
}

} // namespace platform
