#include "clap/ParameterMapping.h"

#include "core/ParameterValues.h"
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

bool stepped(const ParameterInfo& info) { return parameters::stepCount(info) > 0; }

double clampedPlain(unsigned index, double plain)
{
    const parameters::PlainRange range = parameters::plainRange(infoOf(index));
    if (!(plain >= range.minimum)) // NaN too
        return range.minimum;
    return plain > range.maximum ? range.maximum : plain;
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
        info.flags = CLAP_PARAM_IS_AUTOMATABLE | (stepped(parameter) ? clap_param_info_flags{CLAP_PARAM_IS_STEPPED} : 0u);
        copyBoundedText(info.name, parameter.name, sizeof info.name);
    }
    const parameters::PlainRange range = parameters::plainRange(parameter);
    info.min_value = range.minimum;
    info.max_value = range.maximum;
    info.default_value = toPlain(index, parameter.defaultValue);
    return true;
}

bool writable(unsigned index) { return index < count && infoOf(index).kind != ParameterKind::marker; }

double toPlain(unsigned index, float v)
{
    if (index >= count)
        return 0.0;
    const ParameterInfo& parameter = infoOf(index);
    switch (parameter.kind) {
    case ParameterKind::toggle:
        return parameters::switchValue(parameter.switchRule, v);
    case ParameterKind::semitone:
        return curves::semitones(v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f);
    case ParameterKind::choice: {
        const int entries = parameter.menu->count;
        for (int entry = 0; entry < entries; ++entry)
            if (v == static_cast<float>(entry) / 100.0f)
                return entry;
        // What the synth makes of a value between the entries.
        const double last = entries - 1;
        if (parameter.menu->between == parameters::MenuFallback::nearest) {
            const double entry = curves::roundHalfUp(v * 100.0f);
            return entry <= 0.0 ? 0.0 : (entry >= last ? last : entry);
        }
        return last;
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
        std::snprintf(number, sizeof number, stepped(infoOf(index)) ? "%.0f" : "%.2f",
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
