#include "platform/FileAccess.h"

#include <atomic>
#include <string>
#include <windows.h>

namespace platform {

namespace {

class FileHandle {
public:
    explicit FileHandle(HANDLE handle) : handle(handle) {}
    ~FileHandle() { close(); }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;

    bool valid() const { return handle != INVALID_HANDLE_VALUE; }
    HANDLE get() const { return handle; }
    bool close()
    {
        if (!valid())
            return true;
        const bool ok = CloseHandle(handle) != 0;
        handle = INVALID_HANDLE_VALUE;
        return ok;
    }

private:
    HANDLE handle;
};

bool writeAll(HANDLE file, const unsigned char* data, std::size_t size)
{
    while (size > 0) {
        const DWORD chunk = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
        DWORD written = 0;
        if (!WriteFile(file, data, chunk, &written, nullptr) || written == 0)
            return false;
        data += written;
        size -= written;
    }
    return true;
}

// A fresh name beside the target, created exclusively.
HANDLE createTemporary(const std::string& path, std::string& temporary)
{
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 16; ++attempt) {
        temporary = path + ".tmp-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(counter.fetch_add(1));
        const HANDLE file = CreateFileA(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS)
            return file;
    }
    return INVALID_HANDLE_VALUE;
}

} // namespace

ReadResult readFileBounded(const std::string& path, std::size_t maximumSize, std::vector<unsigned char>& contents)
{
    contents.clear();
    if (path.empty())
        return ReadResult::missing;
    // Others may read and even replace the file meanwhile, as a writer here does.
    FileHandle file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) {
        const DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? ReadResult::missing
                                                                              : ReadResult::failed;
    }
    // A pipe, a console or a device is not a file: refused before reading.
    if (GetFileType(file.get()) != FILE_TYPE_DISK)
        return ReadResult::failed;
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file.get(), &size) || size.QuadPart < 0)
        return ReadResult::failed;
    if (static_cast<unsigned long long>(size.QuadPart) > maximumSize)
        return ReadResult::tooLarge;

    // The file may grow while it is read; one byte beyond the limit tells.
    contents.resize(maximumSize + 1);
    std::size_t total = 0;
    while (total < contents.size()) {
        const std::size_t left = contents.size() - total;
        const DWORD chunk = left > 0x40000000 ? 0x40000000 : static_cast<DWORD>(left);
        DWORD got = 0;
        if (!ReadFile(file.get(), contents.data() + total, chunk, &got, nullptr)) {
            contents.clear();
            return ReadResult::failed;
        }
        if (got == 0)
            break;
        total += got;
    }
    if (total > maximumSize) {
        contents.clear();
        return ReadResult::tooLarge;
    }
    contents.resize(total);
    return ReadResult::ok;
}

bool writeFileAtomically(const std::string& path, const unsigned char* data, std::size_t size, unsigned)
{
    // Permissions come from the folder's access rules on Windows; the mode
    // has nothing to say there.
    if (path.empty())
        return false;
    std::string temporary;
    FileHandle file(createTemporary(path, temporary));
    if (!file.valid())
        return false;
    bool ok = writeAll(file.get(), data, size) && FlushFileBuffers(file.get()) != 0;
    ok = file.close() && ok;
    // The replacement is one step: readers see the old file or the new one.
    if (ok)
        ok = MoveFileExA(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
    if (!ok) {
        DeleteFileA(temporary.c_str());
        return false;
    }
    return true;
}

} // namespace platform
