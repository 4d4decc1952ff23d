#pragma once

// Where each factory program is meant to be played, and how loud it sounds
// there: the note its level is balanced at against program 0.

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

namespace presets {

enum class Register { Bass, Mid, Lead, Pad };

// tools/preset-audition/analyse.py keeps the same table.
inline Register registerOf(int slot)
{
    static const std::set<int> bass{0, 1, 2, 3, 7, 8, 9, 10, 14, 15, 16, 17, 18, 19, 22, 23, 25, 26, 28, 29, 61};
    if (bass.count(slot) != 0)
        return Register::Bass;
    if (slot >= 33 && slot <= 43)
        return Register::Lead;
    if (slot >= 45 && slot <= 59)
        return Register::Pad;
    return Register::Mid;
}

inline int homeKeyOf(Register r) { return r == Register::Bass ? 45 : r == Register::Lead ? 69 : 57; }
inline double homeHeldSecondsOf(Register r) { return r == Register::Pad ? 3.0 : 1.5; }

// The RMS of the loudest 100 ms (ten 10 ms windows) of the first heldFrames.
inline double loudestLevel(const std::vector<float>& x, std::size_t heldFrames, double rate)
{
    const auto ten = std::size_t(std::lround(rate / 100));
    std::vector<double> power;
    for (std::size_t start = 0; start + ten <= std::min(heldFrames, x.size()); start += ten) {
        double sum = 0;
        for (std::size_t i = start; i < start + ten; ++i)
            sum += double(x[i]) * double(x[i]);
        power.push_back(sum / double(ten));
    }
    double loudest = 0;
    for (std::size_t i = 0; i + 10 <= power.size(); ++i) {
        double sum = 0;
        for (std::size_t k = i; k < i + 10; ++k)
            sum += power[k];
        loudest = std::max(loudest, std::sqrt(sum / 10));
    }
    return loudest;
}

} // namespace presets
