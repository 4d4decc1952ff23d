#pragma once

// Writes interleaved frames to a RIFF WAVE file: 32-bit float, or 16-, 24-
// or 32-bit integer samples with overs clipped. Our own writer, so the
// renderer is one program with no audio library behind it on every system.

#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

namespace render {

class WavError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class SampleFormat { Float32, Pcm16, Pcm24, Pcm32 };

// Bytes one sample takes in the file.
int bytesPerSample(SampleFormat format);

// A regular file is written beside itself under a temporary name and renamed
// over the old one only once complete, so a failed render (a full disk) leaves
// an existing file as it was. Anything else (a device, a pipe) is written in
// place; a symbolic link is written through.
class WavWriter {
public:
    WavWriter(const std::string& path, int sampleRate, int channels, SampleFormat format);
    // Without a successful close() the partial file is removed.
    ~WavWriter();
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    void write(const float* interleaved, std::int64_t frames);
    // Completes the header, closes and puts the file in place; errors
    // surface here rather than in the destructor.
    void close();

    // The file being written: the temporary one while there is one.
    const std::string& writingPath() const { return writingPath_; }
    bool writesInPlace() const { return writingPath_ == targetPath_; }

private:
    void writeHeader();
    void put(const void* bytes, std::size_t size);
    void discard();

    std::FILE* file_ = nullptr;
    std::string path_;       // as given, for messages
    std::string targetPath_; // the file it names, through a link
    std::string writingPath_;
    int sampleRate_;
    int channels_;
    SampleFormat format_;
    std::uint64_t dataBytes_ = 0;
    std::vector<unsigned char> scratch_;
};

} // namespace render
