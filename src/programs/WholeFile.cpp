/*
 * Loads a complete file into memory under a size cap, and saves one by writing a sibling temporary
 * file and renaming it over the target. Both paths hold their file in a Descriptor, so an early
 * return still closes it. A save must run in order: write, fsync, close, rename. The first step to
 * fail stops the rename and the temporary file is removed.
 */
#include "programs/WholeFile.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class Descriptor {
public:
    explicit Descriptor(int fd) : fd(fd) {}
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd; }
    bool close()
    {
        // Forgetting the number stops the destructor from closing it again, when another thread
        // may already have been given the same number.
        const int result = ::close(fd);
        fd = -1;
        return result == 0;
    }

private:
    int fd;
};

bool writeAll(int fd, const unsigned char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        // A zero return counts as failure; retrying it could loop forever.
        if (written <= 0)
            return false;
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

// The file a save really replaces: a link's target, so the link stays.
std::string resolvedTarget(const std::string& path)
{
    struct stat status {};
    // lstat looks at the link itself, where stat would report its target and the link would go
    // unnoticed.
    if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode))
        return path;
    char* real = ::realpath(path.c_str(), nullptr);
    if (real == nullptr)
        return path;
    std::string target(real);
    // realpath with a null buffer returns malloc memory, so it is copied and then released with
    // free.
    std::free(real);
    return target;
}

} // namespace

bool readWholeFile(const std::string& path, std::size_t maximumSize, std::vector<unsigned char>& contents)
{
    // Non-blocking open, so a FIFO cannot hold the user-interface thread.
    Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (file.get() < 0)
        return false;
    struct stat status {};
    if (::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode) || status.st_size < 0 ||
        static_cast<unsigned long long>(status.st_size) > maximumSize)
        return false;

    // The file may change while it is read: never take more than the cap.
    contents.assign(static_cast<std::size_t>(status.st_size), 0);
    std::size_t filled = 0;
    for (;;) {
        // Growing before the read matters: a read into zero bytes returns 0 and would pass for end
        // of file. With a cap of 100 and a 100-byte file, the buffer grows to 101 and the next
        // read returns 0, so the file is accepted; a 101st byte would fill the buffer and be
        // refused here.
        if (filled == contents.size()) {
            if (contents.size() >= maximumSize + 1)
                return false;
            contents.resize(std::min(maximumSize + 1, contents.size() + 4096));
        }
        const ssize_t got = ::read(file.get(), contents.data() + filled, contents.size() - filled);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            break;
        filled += static_cast<std::size_t>(got);
    }
    if (filled > maximumSize)
        return false;
    contents.resize(filled);
    return true;
}

bool replaceFile(const std::string& path, const std::vector<unsigned char>& data)
{
    // Shared by all threads, so two saves in one process get different names; O_EXCL turns a
    // leftover name into another attempt.
    static std::atomic<unsigned> sequence{0};
    const std::string target = resolvedTarget(path);
    std::string temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary = target + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(sequence++);
        // 0666 less the umask: what creating the file directly would give.
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            return false;
    }
    if (fd < 0)
        return false;
    Descriptor file(fd);

    // A replaced file keeps its mode; one we may not set is no reason to fail.
    struct stat existing {};
    if (::stat(target.c_str(), &existing) == 0 && S_ISREG(existing.st_mode))
        (void)::fchmod(file.get(), existing.st_mode & 07777);
    // The data is flushed before the rename, so the new name does not go ahead of its contents.
    bool ok = writeAll(file.get(), data.data(), data.size()) && ::fsync(file.get()) == 0;
    // close comes first in the expression so that it runs even after a failed write.
    ok = file.close() && ok;
    ok = ok && ::rename(temporary.c_str(), target.c_str()) == 0;
    if (!ok)
        ::unlink(temporary.c_str());
    return ok;
}
