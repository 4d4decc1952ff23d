#pragma once

// Builds standard MIDI files byte by byte, so tests can write exactly the
// encodings they mean to check (running status, odd chunks, truncations).

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace midibytes {

using Bytes = std::vector<std::uint8_t>;

inline Bytes vlq(std::uint32_t value)
{
    Bytes out{std::uint8_t(value & 0x7F)};
    while (value >>= 7)
        out.insert(out.begin(), std::uint8_t(0x80 | (value & 0x7F)));
    return out;
}

inline void append(Bytes& to, const Bytes& more) { to.insert(to.end(), more.begin(), more.end()); }

inline Bytes be(std::uint32_t value, int count)
{
    Bytes out;
    for (int i = count - 1; i >= 0; --i)
        out.push_back(std::uint8_t(value >> (8 * i)));
    return out;
}

inline Bytes header(int format, int tracks, int division)
{
    Bytes out{'M', 'T', 'h', 'd'};
    append(out, be(6, 4));
    append(out, be(std::uint32_t(format), 2));
    append(out, be(std::uint32_t(tracks), 2));
    append(out, be(std::uint32_t(division), 2));
    return out;
}

// A track chunk around raw event bytes; end-of-track is added unless told not to.
inline Bytes track(Bytes events, bool endOfTrack = true)
{
    if (endOfTrack)
        append(events, {0x00, 0xFF, 0x2F, 0x00});
    Bytes out{'M', 'T', 'r', 'k'};
    append(out, be(std::uint32_t(events.size()), 4));
    append(out, events);
    return out;
}

// Delta time followed by the given bytes.
inline Bytes at(std::uint32_t delta, std::initializer_list<std::uint8_t> bytes)
{
    Bytes out = vlq(delta);
    out.insert(out.end(), bytes.begin(), bytes.end());
    return out;
}

inline Bytes tempo(std::uint32_t delta, std::uint32_t microsPerQuarter)
{
    Bytes out = vlq(delta);
    append(out, {0xFF, 0x51, 0x03});
    append(out, be(microsPerQuarter, 3));
    return out;
}

inline Bytes concat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        append(out, p);
    return out;
}

} // namespace midibytes
