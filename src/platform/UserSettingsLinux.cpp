// The per-user store on Linux: one text file under $XDG_CONFIG_HOME/Kestu
// (by default ~/.config/Kestu), replaced atomically on every write. Writers
// serialise on a process-wide mutex and, across processes, on flock of a
// separate lock file, and re-read the file under the lock, so no writer
// drops a value it did not touch. Readers take no lock: a rename is atomic.

#include "platform/UserSettings.h"

#include "platform/FileAccess.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

std::mutex& storeMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::string homeFolder()
{
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/')
        return home;
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
        found->pw_dir != nullptr && found->pw_dir[0] == '/')
        return found->pw_dir;
    return {};
}

std::string configHome()
{
    // A relative XDG_CONFIG_HOME is invalid and ignored, as the XDG rules say.
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config != nullptr && config[0] == '/')
        return config;
    const std::string home = homeFolder();
    return home.empty() ? std::string() : home + "/.config";
}

std::string storeFolder()
{
    const std::string config = configHome();
    return config.empty() ? std::string() : config + "/Kestu";
}

bool makeFolders(const std::string& path)
{
    for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string prefix = path.substr(0, slash);
        struct stat info {};
        if (::mkdir(prefix.c_str(), 0700) != 0 && !(::stat(prefix.c_str(), &info) == 0 && S_ISDIR(info.st_mode)))
            return false;
        if (slash == std::string::npos)
            return true;
    }
}

enum class Loaded { ok, missing, corrupt, newerVersion, unreadable };

Loaded loadDocument(const std::string& file, SettingsDocument& document)
{
    document.keys.clear();
    std::vector<unsigned char> contents;
    switch (readFileBounded(file, maximumSettingsFileSize, contents)) {
    case ReadResult::ok:
        break;
    case ReadResult::missing:
        return Loaded::missing;
    case ReadResult::tooLarge:
        return Loaded::corrupt;
    case ReadResult::failed:
        return Loaded::unreadable;
    }
    switch (parseSettingsFile(contents.data(), contents.size(), document)) {
    case ParseResult::ok:
        return Loaded::ok;
    case ParseResult::newerVersion:
        return Loaded::newerVersion;
    case ParseResult::corrupt:
        break;
    }
    return Loaded::corrupt;
}

class ExclusiveFileLock {
public:
    explicit ExclusiveFileLock(const std::string& path)
        : fd(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600))
    {
        if (fd < 0)
            return;
        while (::flock(fd, LOCK_EX) != 0) {
            if (errno != EINTR) {
                ::close(fd);
                fd = -1;
                return;
            }
        }
    }
    ~ExclusiveFileLock()
    {
        if (fd >= 0)
            ::close(fd); // closing releases the lock
    }
    ExclusiveFileLock(const ExclusiveFileLock&) = delete;
    ExclusiveFileLock& operator=(const ExclusiveFileLock&) = delete;
    bool held() const { return fd >= 0; }

private:
    int fd;
};

// Read-modify-write of the whole store under both locks. change answers
// whether it changed the document; an unchanged document is not rewritten.
template <class Change>
bool modifyStore(Change change)
{
    const std::string folder = storeFolder();
    if (folder.empty())
        return false;
    std::lock_guard<std::mutex> guard(storeMutex());
    if (!makeFolders(folder))
        return false;
    ExclusiveFileLock lock(folder + "/settings.lock");
    if (!lock.held())
        return false;

    const std::string file = folder + "/settings";
    SettingsDocument document;
    switch (loadDocument(file, document)) {
    case Loaded::ok:
    case Loaded::missing:
        break;
    case Loaded::corrupt:
        // Nothing in it can be read; keep it aside for the curious and start afresh.
        ::rename(file.c_str(), (folder + "/settings.bad").c_str());
        break;
    case Loaded::newerVersion:
    case Loaded::unreadable:
        return false; // not ours to overwrite
    }
    if (!change(document))
        return true;
    const std::string text = formatSettingsFile(document);
    // The paths in it are the user's own business.
    return writeFileAtomically(file, reinterpret_cast<const unsigned char*>(text.data()), text.size(), 0600);
}

bool readStore(SettingsDocument& document)
{
    const std::string file = userSettingsFile();
    if (file.empty())
        return false;
    std::lock_guard<std::mutex> guard(storeMutex());
    return loadDocument(file, document) == Loaded::ok;
}

bool validKeyPath(std::string_view path)
{
    return !path.empty() && path.size() <= maximumKeyPathLength && path.find('\0') == std::string_view::npos;
}

} // namespace

std::string userSettingsFile()
{
    const std::string folder = storeFolder();
    return folder.empty() ? std::string() : folder + "/settings";
}

std::optional<SettingsKey> SettingsKey::open(std::string_view path)
{
    SettingsDocument document;
    if (!validKeyPath(path) || !readStore(document) || document.find(path) == nullptr)
        return std::nullopt;
    return SettingsKey(std::string(path));
}

std::optional<SettingsKey> SettingsKey::create(std::string_view path)
{
    if (!validKeyPath(path))
        return std::nullopt;
    const bool ok = modifyStore([&](SettingsDocument& document) {
        if (document.find(path) != nullptr)
            return false;
        document.findOrAdd(path);
        return true;
    });
    if (!ok)
        return std::nullopt;
    return SettingsKey(std::string(path));
}

std::optional<StoredValue> SettingsKey::readValue(std::string_view name) const
{
    SettingsDocument document;
    if (!readStore(document))
        return std::nullopt;
    const StoredKey* key = document.find(keyPath);
    if (key == nullptr)
        return std::nullopt;
    const StoredValue* value = key->find(name);
    if (value == nullptr)
        return std::nullopt;
    return *value;
}

bool SettingsKey::writeValue(std::string_view name, ValueType type, const unsigned char* data, std::size_t size) const
{
    if (name.empty() || name.size() > maximumNameLength || name.find('\0') != std::string_view::npos ||
        size > maximumValueSize || (data == nullptr && size != 0))
        return false;
    StoredValue value;
    value.name = std::string(name);
    value.type = type;
    if (size != 0)
        value.data.assign(data, data + size);
    return modifyStore([&](SettingsDocument& document) {
        document.findOrAdd(keyPath).set(std::move(value));
        return true;
    });
}

} // namespace platform
