#include "WavWriter.h"

#include <sndfile.h>

namespace render {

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

WavWriter::WavWriter(const std::string& path, int sampleRate, int channels, SampleFormat format) : path_(path)
{
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = channels;
    int subtype = SF_FORMAT_FLOAT;
    switch (format) {
    case SampleFormat::Pcm16:
        subtype = SF_FORMAT_PCM_16;
        break;
    case SampleFormat::Pcm24:
        subtype = SF_FORMAT_PCM_24;
        break;
    case SampleFormat::Pcm32:
        subtype = SF_FORMAT_PCM_32;
        break;
    case SampleFormat::Float32:
        break;
    }
    info.format = SF_FORMAT_WAV | subtype;
    file_ = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file_ == nullptr)
        throw WavError("cannot write " + path + ": " + sf_strerror(nullptr));
    // Integer formats clip overs instead of wrapping them round.
    sf_command(file_, SFC_SET_CLIPPING, nullptr, SF_TRUE);
}

WavWriter::~WavWriter()
{
    if (file_ != nullptr)
        sf_close(file_);
}

void WavWriter::write(const float* interleaved, std::int64_t frames)
{
    if (sf_writef_float(file_, interleaved, frames) != frames)
        throw WavError("cannot write " + path_ + ": " + sf_strerror(file_));
}

void WavWriter::close()
{
    if (file_ == nullptr)
        return;
    const int error = sf_close(file_);
    file_ = nullptr;
    if (error != 0)
        throw WavError("cannot finish " + path_ + ": " + sf_error_number(error));
}

} // namespace render
