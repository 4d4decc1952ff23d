// Tuning files the user picks: read whole, handed to the tuning, refused
// with the reason.

#include "core/Synth.h"

#include "fault/Guard.h"
#include "platform/FileAccess.h"
#include "programs/FileExtension.h"

#include <cctype>

namespace {

std::string lowerCase(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string fileName(const std::string& path)
{
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

namespace core {

EditablePlugin::TuningChoice Synth::tuningChoice()
{
    const TuningState state = tuning.state();
    switch (state.source) {
    case TuningState::Source::kScala:
        return TuningChoice::kScala;
    case TuningState::Source::kMtsEsp:
        return state.followWhileHeld ? TuningChoice::kMtsEspWhileHeld : TuningChoice::kMtsEsp;
    case TuningState::Source::kEqual:
        break;
    }
    return TuningChoice::kEqual;
}

std::string Synth::loadTuningFile(const std::string& path)
{
    if (path.empty())
        return {};
    std::string refusal;
    // A reader bug met by a strange file must not take the host down.
    const bool completed = fault::guarded("kestu::loadTuningFile", [&] {
        fault::injectFault("kestu::loadTuningFile");
        settings.tuningPath = path;
        const std::string extension = lowerCase(fileExtension(path));
        if (extension != "scl" && extension != "kbm") {
            refusal = fileName(path) + " is neither a Scala scale (.scl) nor a keyboard map (.kbm)";
            return;
        }
        std::vector<unsigned char> bytes;
        if (platform::readFileBounded(path, tuningbytes::maximumText, bytes) != platform::ReadResult::ok) {
            refusal = fileName(path) + " could not be read";
            return;
        }
        const std::string text(bytes.begin(), bytes.end());
        ReadError error;
        const bool taken = extension == "scl" ? tuning.loadScale(text, error) : tuning.loadMap(text, error);
        if (!taken)
            refusal = error.message();
    });
    if (!completed)
        return fileName(path) + " could not be read";
    if (refusal.empty())
        tellValuesChanged();
    return refusal;
}

std::string Synth::tuningName()
{
    return tuning.name();
}

// The tuning is part of the session's state: a host told of the change
// counts the session as changed and saves it.
void Synth::resetTuning()
{
    tuning.reset();
    tellValuesChanged();
}

void Synth::followMtsEsp(bool whileHeld)
{
    tuning.followMts(whileHeld);
    tellValuesChanged();
}

// The key's pitch under the tuning. Key 0 keeps 0.0, the pitch that only
// closes the gate; any other key that the tuning puts at exactly 0 cents
// plays a hair above it, so it still sounds (the oscillator holds its
// table's lowest cent either way).
float Synth::tunedPitch(int key, int channel) const
{
    if (key == 0)
        return 0.0f;
    const float pitch = tuning.pitchOf(key, channel);
    return pitch == 0.0f ? 0.001f : pitch;
}

} // namespace core
