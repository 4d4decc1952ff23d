/*
 * Turns float frames into little-endian samples behind a WAV header that is written twice. The
 * constructor opens the file and puts down a header with zero sizes, write appends converted
 * blocks and counts their bytes in dataBytes_, and close pads, returns to the start and writes the
 * header again from that count. Until close has run, the header describes an empty recording.
 * Bytes reach the file through put, which turns a short write into a WavError.
 */
#include "WavWriter.h"

#include <cerrno>
#include <cmath>
#include <cstring>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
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
    // Negated so that NaN lands here too and becomes silence. At 16 bits the scale is 32768, so
    // 1.0 gives 32767 while 0.5 goes on and gives 16384.
    if (!(scaled < scale - 1.0))
        return std::isnan(scaled) ? 0 : std::int64_t(scale) - 1;
    if (scaled <= -scale)
        return -std::int64_t(scale);
    return std::llrint(scaled);
}

// The output file, created or emptied. On Windows it may be deleted while
// open, as the crash handler does with a half-written render.
std::FILE* openForWriting(const std::string& path)
{
#ifdef _WIN32
    const HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                    CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        // The constructor words its error from errno, which CreateFileA does not set; anything but
        // a denied access is given as a missing path.
        errno = GetLastError() == ERROR_ACCESS_DENIED ? EACCES : ENOENT;
        return nullptr;
    }
    // On success the descriptor owns the handle, and later the stream owns the descriptor, so a
    // failure closes just the outermost one.
    const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_WRONLY | _O_BINARY);
    if (descriptor < 0) {
        CloseHandle(file);
        return nullptr;
    }
    std::FILE* stream = _fdopen(descriptor, "wb");
    if (stream == nullptr)
        _close(descriptor);
    return stream;
#else
    return std::fopen(path.c_str(), "wb");
#endif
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
    // Checked before the file is opened, so bad values do not empty an existing file. The header's
    // channel field has 16 bits.
    if (sampleRate <= 0 || channels <= 0 || channels > 0xFFFF)
        throw WavError("cannot write " + path + ": unsupported sample rate or channel count");
    file_ = openForWriting(path);
    if (file_ == nullptr)
        throw WavError("cannot write " + path + ": " + std::strerror(errno));
    try {
        writeHeader();
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, so the file has to
        // be closed here.
        std::fclose(file_);
        file_ = nullptr;
        throw;
    }
}

WavWriter::~WavWriter()
{
    if (file_ != nullptr)
        std::fclose(file_);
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
        // Noted rather than rethrown, so the file is still closed below and the caller gets one
        // error at the end.
        ok = false;
    }
    ok = std::fflush(file) == 0 && ok;
    // Cleared before fclose, which ends the stream even when it fails; neither the destructor nor
    // a second close may touch it again.
    file_ = nullptr;
    ok = std::fclose(file) == 0 && ok;
    if (!ok)
        throw WavError("cannot finish " + path_ + ": " + std::strerror(errno));
}

} // namespace render
