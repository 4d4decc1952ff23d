// kestu-render reads MIDI files of unknown origin. Whatever it is given, the
// reader stays inside the data, and a file it accepts becomes a schedule the
// renderer can walk: frames in order within the file's length, every message
// handed out once, in the block that holds it, within the block's bound.

#include "EventSchedule.h"
#include "MidiFile.h"
#include "RenderLength.h"

#include <algorithm>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size)
{
    render::MidiFile file;
    try {
        file = render::parseMidiFile({data, size});
    } catch (const render::MidiFileError&) {
        return 0;
    }
    render::Options options;
    render::EventSchedule schedule(file, options.sampleRate);
    const auto& messages = schedule.messages();
    for (std::size_t i = 0; i < messages.size(); ++i) {
        const auto& m = messages[i];
        if (m.frame < 0 || m.frame > schedule.endFrame() || (i > 0 && m.frame < messages[i - 1].frame) ||
            (m.bytes[0] & 0x80) == 0 || m.size < 2 || m.size > 3)
            std::abort();
    }
    std::int64_t totalFrames = 0;
    try {
        totalFrames = render::framesToRender(schedule, options);
    } catch (const render::UsageError&) {
        return 0; // refused before any block
    }
    if (totalFrames < schedule.endFrame())
        std::abort();

    // Block by block as the renderer goes, skipping the blocks no message falls in.
    const std::int64_t block = options.blockSize;
    const std::size_t bound = schedule.maxMessagesPerBlock(block);
    std::size_t handedOut = 0;
    for (std::int64_t start = 0; start < totalFrames && handedOut < messages.size();) {
        std::size_t inBlock = 0;
        schedule.forBlock(start, block, [&](const render::TimedMessage& m, std::int32_t delta) {
            if (delta < 0 || delta >= block || &m != &messages[handedOut])
                std::abort();
            ++handedOut;
            ++inBlock;
        });
        if (inBlock > bound)
            std::abort();
        start = handedOut < messages.size() ? std::max(start + block, messages[handedOut].frame / block * block)
                                            : totalFrames;
    }
    if (handedOut != messages.size())
        std::abort();
    return 0;
}
