#include "clap/ParameterMapping.h"

#include "programs/BoundedText.h"
#include "programs/ParameterCurves.h"
#include "programs/ParameterDisplay.h"
#include "programs/ParameterTable.h"
#include "programs/ParameterText.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace clapparams {

namespace {

const ParameterInfo& infoOf(unsigned index) { return parameters::table[index]; }

// Menus: how many entries each has; their values are entry / 100.
int menuEntries(unsigned index)
{
    switch (index) {
    case 19:
    case 42:
        return 5;
    case 58:
        return 3;
    default:
        return 2;
    }
}

// The LFO modes and "Dcf Norm" switch on above one half, the others from it.
bool switchIsOn(unsigned index, float v)
{
    return index == 18 || index == 41 || index == 49 ? v > 0.5f : v >= 0.5f;
}

bool stepped(ParameterKind kind)
{
    return kind == ParameterKind::choice || kind == ParameterKind::semitone || kind == ParameterKind::toggle;
}

void range(unsigned index, double& minimum, double& maximum)
{
    switch (infoOf(index).kind) {
    case ParameterKind::choice:
        minimum = 0.0;
        maximum = menuEntries(index) - 1;
        break;
    case ParameterKind::semitone:
        minimum = -24.0;
        maximum = 24.0;
        break;
    default:
        minimum = 0.0;
        maximum = 1.0;
        break;
    }
}

double clampedPlain(unsigned index, double plain)
{
    double minimum = 0.0;
    double maximum = 1.0;
    range(index, minimum, maximum);
    if (!(plain >= minimum)) // NaN too
        return minimum;
    return plain > maximum ? maximum : plain;
}

} // namespace

bool describe(unsigned index, clap_param_info_t& info)
{
    if (index >= count)
        return false;
    const ParameterInfo& parameter = infoOf(index);
    info = {};
    info.id = index;
    info.cookie = nullptr;
    if (parameter.kind == ParameterKind::marker) {
        // The program format marker is no sound setting: hosts neither show nor automate it.
        info.flags = CLAP_PARAM_IS_HIDDEN | CLAP_PARAM_IS_READONLY;
        copyBoundedText(info.name, "Program Format", sizeof info.name);
    } else {
        info.flags = CLAP_PARAM_IS_AUTOMATABLE | (stepped(parameter.kind) ? clap_param_info_flags{CLAP_PARAM_IS_STEPPED} : 0u);
        copyBoundedText(info.name, parameter.name, sizeof info.name);
    }
    range(index, info.min_value, info.max_value);
    info.default_value = toPlain(index, parameter.defaultValue);
    return true;
}

bool writable(unsigned index) { return index < count && infoOf(index).kind != ParameterKind::marker; }

double toPlain(unsigned index, float v)
{
    if (index >= count)
        return 0.0;
    switch (infoOf(index).kind) {
    case ParameterKind::toggle:
        return switchIsOn(index, v) ? 1.0 : 0.0;
    case ParameterKind::semitone:
        return curves::semitones(v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f);
    case ParameterKind::choice: {
        const int entries = menuEntries(index);
        for (int entry = 0; entry < entries; ++entry)
            if (v == static_cast<float>(entry) / 100.0f)
                return entry;
        // What the synth makes of a value between the entries.
        if (index == 58) {
            const float mode = curves::roundHalfUp(v * 100.0f);
            return mode <= 0.0f ? 0.0 : (mode >= 2.0f ? 2.0 : mode);
        }
        return entries - 1;
    }
    default:
        return v;
    }
}

float fromPlain(unsigned index, double plain)
{
    if (index >= count)
        return 0.0f;
    plain = clampedPlain(index, plain);
    switch (infoOf(index).kind) {
    case ParameterKind::toggle:
        return plain >= 0.5 ? 1.0f : 0.0f;
    case ParameterKind::semitone:
        return curves::semitoneValue(static_cast<float>(std::round(plain)));
    case ParameterKind::choice:
        return static_cast<float>(std::round(plain)) / 100.0f;
    default:
        return static_cast<float>(plain);
    }
}

bool toText(unsigned index, double plain, char* text, unsigned size)
{
    if (index >= count || text == nullptr || size == 0)
        return false;
    char display[parameters::displaySize] = {};
    parameters::displayOfValue(static_cast<int>(index), fromPlain(index, plain), display);
    std::string shown = display;
    if (shown.empty()) {
        // The number the synth holds once the host sets plain: its float, and
        // for a step the step it takes, not the host's value between two.
        char number[32];
        std::snprintf(number, sizeof number, stepped(infoOf(index).kind) ? "%.0f" : "%.2f",
                      toPlain(index, fromPlain(index, plain)));
        shown = number;
    } else if (infoOf(index).label[0] != '\0') {
        shown += ' ';
        shown += infoOf(index).label;
    }
    copyBoundedText(text, shown.c_str(), size);
    return true;
}

bool fromText(unsigned index, const char* text, double& plain)
{
    if (index >= count || text == nullptr)
        return false;
    float value = 0.0f;
    if (parameters::valueFromDisplay(static_cast<int>(index), text, value)) {
        plain = toPlain(index, value);
        return true;
    }
    // Parameters without a display of their own read their plain value; so
    // does the read-only marker, whose text a host may still ask for.
    char display[parameters::displaySize] = {};
    parameters::displayOfValue(static_cast<int>(index), infoOf(index).defaultValue, display);
    if (display[0] != '\0')
        return false;
    char* end = nullptr;
    const double number = std::strtod(text, &end);
    if (end == text || !std::isfinite(number))
        return false;
    while (*end == ' ')
        ++end;
    if (*end != '\0')
        return false;
    plain = clampedPlain(index, number);
    return true;
}

} // namespace clapparams
