#include "standalone/StateFile.h"

#include "platform/UserSettings.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace standalone {

namespace {

// The largest state the program reads back: far above any chunk the synth
// writes, small enough that a wrong file named by --state is not slurped.
constexpr long maximumStateSize = 16L * 1024 * 1024;

void makeParentFolders(const std::string& path)
{
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
        ::mkdir(path.substr(0, slash).c_str(), 0700);
}

} // namespace

std::optional<std::vector<unsigned char>> StateFile::read() const
{
    std::FILE* file = std::fopen(path_.c_str(), "rb");
    if (file == nullptr)
        return std::nullopt;
    std::vector<unsigned char> bytes;
    unsigned char buffer[65536];
    bool tooLarge = false;
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;) {
        if (static_cast<long>(bytes.size() + got) > maximumStateSize) {
            tooLarge = true;
            break;
        }
        bytes.insert(bytes.end(), buffer, buffer + got);
    }
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed)
        return std::nullopt;
    if (tooLarge)
        bytes.clear(); // no state of this synth: the caller refuses it as damaged
    return bytes;
}

bool StateFile::write(const std::vector<unsigned char>& state) const
{
    if (path_.empty())
        return false;
    makeParentFolders(path_);
    const std::string temporary = path_ + ".saving";
    const int descriptor = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (descriptor < 0)
        return false;
    bool written = true;
    for (std::size_t done = 0; done < state.size() && written;) {
        const ssize_t count = ::write(descriptor, state.data() + done, state.size() - done);
        if (count < 0 && errno == EINTR)
            continue;
        written = count > 0;
        if (written)
            done += static_cast<std::size_t>(count);
    }
    written = written && ::fsync(descriptor) == 0;
    written = ::close(descriptor) == 0 && written;
    if (!written || std::rename(temporary.c_str(), path_.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

std::string StateFile::keepAside() const
{
    // The first free name of path.damaged, path.damaged.1, ...: an older
    // rescued file is never overwritten either.
    for (int attempt = 0; attempt < 1000; ++attempt) {
        std::string aside = path_ + ".damaged";
        if (attempt > 0)
            aside += "." + std::to_string(attempt);
        struct stat existing {};
        if (::stat(aside.c_str(), &existing) == 0)
            continue;
        return std::rename(path_.c_str(), aside.c_str()) == 0 ? aside : std::string();
    }
    return {};
}

std::string StateFile::defaultPath()
{
    // Beside the plug-ins' settings, in the folder that holds their store.
    const std::string settings = platform::userSettingsFile();
    const std::size_t slash = settings.rfind('/');
    return slash == std::string::npos ? std::string() : settings.substr(0, slash) + "/standalone.state";
}

} // namespace standalone
