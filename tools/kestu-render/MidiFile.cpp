#include "MidiFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace render {

namespace {

// A file larger than this is not a MIDI file anyone means to render.
constexpr std::size_t kMaxFileSize = 256u * 1024u * 1024u;

class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> data) : data_(data) {}

    std::size_t remaining() const { return data_.size() - pos_; }
    std::size_t position() const { return pos_; }
    bool atEnd() const { return pos_ >= data_.size(); }

    std::uint8_t byte(const char* what)
    {
        need(1, what);
        return data_[pos_++];
    }
    std::uint8_t peek(const char* what) const
    {
        need(1, what);
        return data_[pos_];
    }

    std::uint32_t bigEndian(int count, const char* what)
    {
        need(std::size_t(count), what);
        std::uint32_t value = 0;
        for (int i = 0; i < count; ++i)
            value = (value << 8) | data_[pos_++];
        return value;
    }

    // Variable-length quantity: at most four bytes, seven bits each.
    std::uint32_t vlq(const char* what)
    {
        // Example: 0x81 0x48 gives (1 << 7) | 0x48 = 200. A byte with its top bit clear ends the
        // number; four bytes carry 28 bits, so the 32-bit value cannot overflow.
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            const std::uint8_t b = byte(what);
            value = (value << 7) | (b & 0x7Fu);
            if ((b & 0x80u) == 0)
                return value;
        }
        throw MidiFileError(std::string("variable-length quantity longer than 4 bytes in ") + what);
    }

    void skip(std::size_t count, const char* what)
    {
        need(count, what);
        pos_ += count;
    }

    bool tagIs(const char* tag) const
    {
        return remaining() >= 4 && std::memcmp(data_.data() + pos_, tag, 4) == 0;
    }

    std::span<const std::uint8_t> take(std::size_t count, const char* what)
    {
        need(count, what);
        auto part = data_.subspan(pos_, count);
        pos_ += count;
        return part;
    }

private:
    void need(std::size_t count, const char* what) const
    {
        // Compares with what is left instead of adding count to pos_, so a huge count from the
        // file cannot wrap round and pass.
        if (remaining() < count)
            throw MidiFileError(std::string("truncated MIDI file: ") + what + " runs past the end of its data");
    }

    std::span<const std::uint8_t> data_;
    std::size_t pos_ = 0;
};

// Size including the status byte. Program change (0xC0) and channel pressure (0xD0) carry one data
// byte, other channel messages two; the low four bits are the channel and are masked off.
int channelMessageSize(std::uint8_t status)
{
    switch (status & 0xF0) {
    case 0xC0:
    case 0xD0:
        return 2;
    default:
        return 3;
    }
}

MidiTrack parseTrack(std::span<const std::uint8_t> chunk, int trackIndex, std::vector<TempoChange>& tempo)
{
    Reader in(chunk);
    MidiTrack track;
    std::uint64_t tick = 0;
    std::uint8_t runningStatus = 0;
    const std::string where = "track " + std::to_string(trackIndex + 1);
    const char* w = where.c_str();

    while (!in.atEnd()) {
        tick += in.vlq(w);
        // A chunk may end right after a delta time: that event is cut off.
        std::uint8_t status = in.peek(w);
        if (status & 0x80u)
            in.byte(w);
        else if (runningStatus == 0)
            throw MidiFileError("data byte without a status byte at offset " + std::to_string(in.position()) +
                                " of " + where);
        else
            status = runningStatus;

        if (status == 0xFF) {
            const std::uint8_t type = in.byte(w);
            const std::uint32_t length = in.vlq(w);
            auto payload = in.take(length, w);
            if (type == 0x2F) {
                track.endTick = tick;
                return track; // anything after end-of-track is not part of the track
            }
            if (type == 0x51) {
                if (length != 3)
                    throw MidiFileError("tempo event of length " + std::to_string(length) + " in " + where);
                const std::uint32_t micros = (std::uint32_t(payload[0]) << 16) | (std::uint32_t(payload[1]) << 8) |
                                             std::uint32_t(payload[2]);
                if (micros == 0)
                    throw MidiFileError("tempo of zero microseconds per quarter note in " + where);
                tempo.push_back({tick, micros});
            }
        } else if (status == 0xF0 || status == 0xF7) {
            in.skip(in.vlq(w), w); // system exclusive: nothing a plug-in host passes on here
        } else if (status >= 0xF0) {
            char text[80];
            std::snprintf(text, sizeof text, "system message 0x%02X is not allowed in %s", status, w);
            throw MidiFileError(text);
        } else {
            runningStatus = status;
            MidiMessage message;
            message.tick = tick;
            message.size = std::uint8_t(channelMessageSize(status));
            message.bytes[0] = status;
            for (int i = 1; i < message.size; ++i) {
                const std::uint8_t b = in.byte(w);
                if (b & 0x80u)
                    throw MidiFileError("status byte inside a channel message in " + where);
                message.bytes[i] = b;
            }
            track.messages.push_back(message);
        }
        track.endTick = tick;
    }
    return track; // a missing end-of-track is tolerated: the chunk's end closes the track
}

} // namespace

MidiFile parseMidiFile(std::span<const std::uint8_t> data)
{
    Reader in(data);
    if (!in.tagIs("MThd"))
        throw MidiFileError("not a standard MIDI file (no MThd header)");
    in.skip(4, "header");
    const std::uint32_t headerLength = in.bigEndian(4, "header");
    if (headerLength < 6)
        throw MidiFileError("MIDI header is " + std::to_string(headerLength) + " bytes, expected 6");
    // Longer headers are accepted: the first six bytes are read and the rest is passed over with
    // the span.
    auto header = in.take(headerLength, "header");
    Reader h(header);

    MidiFile file;
    file.format = int(h.bigEndian(2, "header"));
    const std::uint32_t trackCount = h.bigEndian(2, "header");
    const std::uint32_t division = h.bigEndian(2, "header");

    if (file.format == 2)
        throw MidiFileError("MIDI format 2 (independent sequences) is not supported");
    if (file.format != 0 && file.format != 1)
        throw MidiFileError("unknown MIDI file format " + std::to_string(file.format));
    if (trackCount == 0)
        throw MidiFileError("MIDI file has no tracks");
    if (file.format == 0 && trackCount != 1)
        throw MidiFileError("format 0 MIDI file declares " + std::to_string(trackCount) + " tracks");

    if (division & 0x8000u) {
        // The high byte is the negated frame rate, the low byte the ticks per frame: 0xE728 gives
        // 25 frames per second of 40 ticks each, one tick per millisecond.
        const int fps = -int(std::int8_t(division >> 8));
        file.ticksPerFrame = int(division & 0xFFu);
        if ((fps != 24 && fps != 25 && fps != 29 && fps != 30) || file.ticksPerFrame == 0)
            throw MidiFileError("invalid SMPTE time division in MIDI header");
        file.smpteFramesPerSecond = fps == 29 ? 30000.0 / 1001.0 : double(fps);
    } else {
        file.ticksPerQuarter = int(division);
        if (file.ticksPerQuarter == 0)
            throw MidiFileError("MIDI header gives zero ticks per quarter note");
    }

    // Only MTrk chunks count, so other chunks do not use up the declared number, and whatever
    // follows the last declared track is not read.
    while (file.tracks.size() < trackCount) {
        if (in.atEnd())
            throw MidiFileError("truncated MIDI file: header declares " + std::to_string(trackCount) +
                                " tracks, found " + std::to_string(file.tracks.size()));
        const bool isTrack = in.tagIs("MTrk");
        in.skip(4, "chunk header");
        const std::uint32_t length = in.bigEndian(4, "chunk header");
        auto chunk = in.take(length, isTrack ? "track chunk" : "chunk");
        if (isTrack) // chunks of other types are skipped, as the format asks
            file.tracks.push_back(parseTrack(chunk, int(file.tracks.size()), file.tempoChanges));
    }

    // Tracks were parsed one after another, so their changes can be out of order here. The stable
    // sort keeps the earlier track first at equal ticks, which lets the later track's change win
    // in TempoMap.
    std::stable_sort(file.tempoChanges.begin(), file.tempoChanges.end(),
                     [](const TempoChange& a, const TempoChange& b) { return a.tick < b.tick; });
    return file;
}

MidiFile readMidiFile(const std::string& path)
{
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!f)
        throw MidiFileError("cannot open MIDI file " + path + ": " + std::strerror(errno));
    std::vector<std::uint8_t> data;
    std::uint8_t buffer[65536];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, f.get())) > 0) {
        data.insert(data.end(), buffer, buffer + got);
        // Checked after each piece, so an oversized file is given up soon after the limit instead
        // of being loaded whole.
        if (data.size() > kMaxFileSize)
            throw MidiFileError("MIDI file " + path + " is larger than 256 MiB");
    }
    if (std::ferror(f.get()))
        throw MidiFileError("cannot read MIDI file " + path + ": " + std::strerror(errno));
    try {
        return parseMidiFile(data);
    } catch (const MidiFileError& e) {
        throw MidiFileError(path + ": " + e.what());
    }
}

} // namespace render
