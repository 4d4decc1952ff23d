#pragma once

// Writes interleaved stereo frames to a WAV file through libsndfile.

#include <cstdint>
#include <stdexcept>
#include <string>

struct sf_private_tag;

namespace render {

class WavError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class SampleFormat { Float32, Pcm16, Pcm24, Pcm32 };

// Bytes one sample takes in the file.
int bytesPerSample(SampleFormat format);

class WavWriter {
public:
    WavWriter(const std::string& path, int sampleRate, int channels, SampleFormat format);
    ~WavWriter();
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    void write(const float* interleaved, std::int64_t frames);
    // Flushes and closes; errors surface here rather than in the destructor.
    void close();

private:
    sf_private_tag* file_ = nullptr;
    std::string path_;
};

} // namespace render
