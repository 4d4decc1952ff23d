#include "WavWriter.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace render {

namespace {

// The RIFF sizes are 32 bits; the header takes 58 bytes at most.
constexpr std::uint64_t kMaximumDataBytes = 0xFFFFFFFFull - 64;

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatFloat = 3;

// Lowest byte first, whatever the host's own order. Bits above the asked width are dropped, which
// cuts a negative sample to size: -2 in three bytes becomes FE FF FF.
void le(unsigned char* out, std::uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out[i] = static_cast<unsigned char>(value >> (8 * i));
}

// Full scale is 2^(bits-1); the positive side clips one step short of it.
std::int64_t toInteger(float sample, int bits)
{
    const double scale = std::ldexp(1.0, bits - 1);
    const double scaled = double(sample) * scale;
    if (!(scaled < scale - 1.0))
        return std::isnan(scaled) ? 0 : std::int64_t(scale) - 1;
    if (scaled <= -scale)
        return -std::int64_t(scale);
    return std::llrint(scaled);
}

#ifdef _WIN32
bool isRegularOrAbsent(const std::string& path)
{
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DEVICE) == 0;
}

// A new file of that name; on Windows it may be deleted while open, as the
// crash handler does with a half-written render.
std::FILE* openForWriting(const std::string& path, bool mustBeNew)
{
    const HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                    mustBeNew ? CREATE_NEW : CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        errno = error == ERROR_FILE_EXISTS ? EEXIST : error == ERROR_ACCESS_DENIED ? EACCES : ENOENT;
        return nullptr;
    }
    const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_WRONLY | _O_BINARY);
    if (descriptor < 0) {
        CloseHandle(file);
        return nullptr;
    }
    std::FILE* stream = _fdopen(descriptor, "wb");
    if (stream == nullptr)
        _close(descriptor);
    return stream;
}

bool replaceFile(const std::string& from, const std::string& to)
{
    return MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
}

int processId() { return int(GetCurrentProcessId()); }
#else
bool isRegularOrAbsent(const std::string& path)
{
    struct stat info{};
    return stat(path.c_str(), &info) != 0 || S_ISREG(info.st_mode);
}

// The file's mode is what a plain fopen would have given it (0666 less the umask).
std::FILE* openForWriting(const std::string& path, bool mustBeNew)
{
    if (!mustBeNew)
        return std::fopen(path.c_str(), "wb");
    const int descriptor = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (descriptor < 0)
        return nullptr;
    std::FILE* stream = fdopen(descriptor, "wb");
    if (stream == nullptr)
        ::close(descriptor);
    return stream;
}

bool replaceFile(const std::string& from, const std::string& to) { return std::rename(from.c_str(), to.c_str()) == 0; }

int processId() { return int(getpid()); }
#endif

// The temporary file beside the output, under a name no other render takes.
std::FILE* openTemporaryBeside(const std::string& path, std::string& temporaryPath)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporaryPath = path + ".partial-" + std::to_string(processId()) + "-" + std::to_string(attempt);
        if (std::FILE* file = openForWriting(temporaryPath, true))
            return file;
        if (errno != EEXIST)
            break;
    }
    return nullptr;
}

} // namespace

int bytesPerSample(SampleFormat format)
{
    switch (format) {
    case SampleFormat::Pcm16:
        return 2;
    case SampleFormat::Pcm24:
        return 3;
    default:
        return 4;
    }
}

WavWriter::WavWriter(const std::string& path, int sampleRate, int channels, SampleFormat format)
    : path_(path), sampleRate_(sampleRate), channels_(channels), format_(format)
{
    if (sampleRate <= 0 || channels <= 0 || channels > 0xFFFF)
        throw WavError("cannot write " + path + ": unsupported sample rate or channel count");
    // A link is written through: the file it names is replaced, not the link.
    std::error_code error;
    if (std::filesystem::is_symlink(path, error)) {
        const std::filesystem::path target = std::filesystem::canonical(path, error);
        if (!error)
            targetPath_ = target.string();
    }
    if (targetPath_.empty())
        targetPath_ = path;
    if (isRegularOrAbsent(targetPath_)) {
        file_ = openTemporaryBeside(targetPath_, writingPath_);
    } else {
        writingPath_ = targetPath_;
        file_ = openForWriting(path, false);
    }
    if (file_ == nullptr)
        throw WavError("cannot write " + path + ": " + std::strerror(errno));
    try {
        writeHeader();
    } catch (...) {
        discard();
        throw;
    }
}

WavWriter::~WavWriter() { discard(); }

void WavWriter::discard()
{
    if (file_ == nullptr)
        return;
    std::fclose(file_);
    file_ = nullptr;
    if (writingPath_ != targetPath_)
        std::remove(writingPath_.c_str());
}

void WavWriter::put(const void* bytes, std::size_t size)
{
    if (std::fwrite(bytes, 1, size, file_) != size)
        throw WavError("cannot write " + path_ + ": " + std::strerror(errno));
}

// RIFF header, "fmt " chunk and, for float data, the "fact" chunk the format
// asks for; the sizes are filled in again once the data is complete.
void WavWriter::writeHeader()
{
    const bool isFloat = format_ == SampleFormat::Float32;
    const std::uint32_t bytes = std::uint32_t(bytesPerSample(format_));
    const std::uint32_t blockAlign = bytes * std::uint32_t(channels_);
    const std::uint32_t frames = blockAlign != 0 ? std::uint32_t(dataBytes_ / blockAlign) : 0;
    const std::uint32_t fmtSize = isFloat ? 18 : 16;
    const std::uint32_t headerSize = 12 + 8 + fmtSize + (isFloat ? 12 : 0) + 8;

    unsigned char header[64] = {};
    unsigned char* p = header;
    std::memcpy(p, "RIFF", 4);
    // Counts what follows these first 8 bytes, padding included: three mono 24-bit frames are 9
    // data bytes, so 44 - 8 + 9 + 1 = 46. The data chunk's own size stays 9.
    le(p + 4, headerSize - 8 + dataBytes_ + (dataBytes_ & 1), 4);
    std::memcpy(p + 8, "WAVE", 4);
    p += 12;
    std::memcpy(p, "fmt ", 4);
    le(p + 4, fmtSize, 4);
    le(p + 8, isFloat ? kFormatFloat : kFormatPcm, 2);
    le(p + 10, std::uint32_t(channels_), 2);
    le(p + 12, std::uint32_t(sampleRate_), 4);
    le(p + 16, std::uint64_t(sampleRate_) * blockAlign, 4);
    le(p + 20, blockAlign, 2);
    le(p + 22, bytes * 8, 2);
    p += 8 + fmtSize; // a float format's extension size stays 0
    if (isFloat) {
        std::memcpy(p, "fact", 4);
        le(p + 4, 4, 4);
        le(p + 8, frames, 4);
        p += 12;
    }
    std::memcpy(p, "data", 4);
    le(p + 4, dataBytes_, 4);
    p += 8;
    // The length depends on the format alone, so the second pass covers the first header exactly
    // and leaves the samples untouched.
    put(header, std::size_t(p - header));
}

void WavWriter::write(const float* interleaved, std::int64_t frames)
{
    if (frames <= 0)
        return;
    const std::size_t samples = std::size_t(frames) * std::size_t(channels_);
    const int bytes = bytesPerSample(format_);
    const std::uint64_t size = std::uint64_t(samples) * std::uint64_t(bytes);
    if (dataBytes_ + size > kMaximumDataBytes)
        throw WavError("cannot write " + path_ + ": longer than a WAV file can hold");
    scratch_.resize(std::size_t(size));
    unsigned char* out = scratch_.data();
    for (std::size_t i = 0; i < samples; ++i, out += bytes) {
        if (format_ == SampleFormat::Float32) {
            std::uint32_t bits = 0;
            std::memcpy(&bits, &interleaved[i], sizeof bits);
            le(out, bits, 4);
        } else {
            le(out, std::uint64_t(toInteger(interleaved[i], bytes * 8)), bytes);
        }
    }
    put(scratch_.data(), scratch_.size());
    dataBytes_ += size;
}

void WavWriter::close()
{
    if (file_ == nullptr)
        return;
    std::FILE* file = file_;
    bool ok = true;
    try {
        // A chunk of odd size is followed by one byte of padding.
        if (dataBytes_ % 2 != 0) {
            const unsigned char pad = 0;
            put(&pad, 1);
        }
        ok = std::fseek(file, 0, SEEK_SET) == 0;
        if (ok)
            writeHeader();
    } catch (const WavError&) {
        ok = false;
    }
    ok = std::fflush(file) == 0 && ok;
    if (!ok) {
        const int error = errno;
        discard();
        throw WavError("cannot finish " + path_ + ": " + std::strerror(error));
    }
    file_ = nullptr;
    ok = std::fclose(file) == 0;
    if (ok && writingPath_ != targetPath_)
        ok = replaceFile(writingPath_, targetPath_);
    if (!ok) {
        const int error = errno;
        if (writingPath_ != targetPath_)
            std::remove(writingPath_.c_str());
        throw WavError("cannot finish " + path_ + ": " + std::strerror(error));
    }
}

} // namespace render
