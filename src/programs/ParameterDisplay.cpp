#include "programs/ParameterDisplay.h"

#include "programs/BoundedText.h"

#include "programs/ParameterCurves.h"
#include "programs/ParameterTable.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sstream>

namespace parameters {

namespace {

constexpr std::size_t maxLength = displaySize - 1;

// At most the 7 characters the host's buffer holds, and the terminator.
void copyFitting(char* text, const char* source) { copyBoundedText(text, source, displaySize); }

void copyWord(char* text, const char* word) { copyFitting(text, word); }

// Out-of-range values can make a number longer than the host's buffer; cutting
// its digits would show a wrong magnitude, so fewer significant digits are
// used instead until it fits.
void writeNumber(char* text, const char* format, double number)
{
    char wide[64];
    std::snprintf(wide, sizeof wide, format, number);
    for (int precision = 7; std::strlen(wide) > maxLength && precision >= 1; --precision)
        std::snprintf(wide, sizeof wide, "%.*g", precision, number);
    copyFitting(text, wide);
}

const char* const lfoWaveforms[] = {"Sin", "Saw", "Tri", "Sqr", "Rnd"};

} // namespace

void formatDisplay(int index, float v, char* text)
{
    text[0] = '\0';
    switch (index) {
    case kOsc1Waveform:
    case kOsc2Waveform:
    case kOsc3Waveform:
        copyWord(text, v == 0.0f ? "Saw" : "Pulse");
        break;
    case kOsc1Pulsewidth:
    case kOsc2Pulsewidth:
    case kOsc3Pulsewidth:
        writeNumber(text, "%0.1f", v * 90.0f + 5.0f);
        break;
    case kOsc1Transpose:
    case kOsc2Transpose:
    case kOsc3Transpose:
        writeNumber(text, "%.0f", curves::semitones(v));
        break;
    case kOsc1FineTune:
    case kOsc2FineTune:
    case kOsc3FineTune:
        writeNumber(text, "%.0f", curves::cents(v));
        break;
    case kOsc1Level:
    case kOsc2Level:
    case kOsc3Level:
    case kNoiseLevel:
    case kVolume:
        writeNumber(text, "%.1f", v * 64.0f - 58.0f);
        break;
    case kOsc1On:
    case kOsc2On:
    case kOsc3On:
    case kNoiseOn:
    case kPortamentoOn:
        copyWord(text, v != 0.0f ? "On" : "Off");
        break;
    case kOscLfoMode:
    case kDcfLfoMode:
        copyWord(text, v >= 0.5f ? "on" : "off");
        break;
    case kOscLfoWaveform:
    case kDcfLfoWaveform:
        copyWord(text, lfoWaveforms[curves::menu5(v)]);
        break;
    case kOscLfoSpeed:
    case kDcfLfoSpeed:
        writeNumber(text, "%.4f", curves::speed(v));
        break;
    case kOsc1LfoPwm:
    case kOsc2LfoPwm:
    case kOsc3LfoPwm:
    case kOsc1LfoPitch:
    case kOsc2LfoPitch:
    case kOsc3LfoPitch:
    case kCutoff:
    case kResonance:
    case kDcfEnvDepth:
    case kDcfLfoDepth:
    case kPortamentoSpeed:
        writeNumber(text, "%.2f", v);
        break;
    case kDcfType:
        copyWord(text, v == 0.0f ? "LP" : "HP");
        break;
    case kDcfAttack:
    case kAttack:
        writeNumber(text, "%.2f", (v * 4.999f + 0.001f) * 1000.0f);
        break;
    case kDcfDecay:
    case kDecay:
        writeNumber(text, "%.2f", (v * 3.995f + 0.005f) * 1000.0f);
        break;
    case kDcfSustain:
    case kSustain:
        writeNumber(text, "%.2f", v * 0.898f + 0.002f);
        break;
    case kDcfRelease:
    case kRelease:
        writeNumber(text, "%.2f", (v * 2.995f + 0.005f) * 1000.0f);
        break;
    case kVelocityDepth: {
        std::ostringstream stream;
        stream.precision(2);
        stream << v;
        const std::string shown = stream.str();
        if (shown.size() <= maxLength)
            copyFitting(text, shown.c_str());
        else
            writeNumber(text, "%.1g", v);
        break;
    }
    default:
        break;
    }
}

} // namespace parameters
