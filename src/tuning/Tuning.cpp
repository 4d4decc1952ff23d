#include "tuning/Tuning.h"

#include "tuning/KeyboardMap.h"
#include "tuning/ScalaScale.h"

#include <cmath>

namespace {

constexpr double kTableBase = 8.175;

std::string descriptionOf(const TuningState& state)
{
    if (state.source != TuningState::Source::kScala)
        return "12-TET";
    if (state.scaleText.empty())
        return "12-TET";
    ScalaScale scale;
    ReadError error;
    if (!readScalaScale(state.scaleText, scale, error))
        return "12-TET";
    return scale.description.empty() ? std::string("Untitled scale") : scale.description;
}

} // namespace

Tuning::Tuning() = default;

bool Tuning::prepare(const TuningState& state, Published& result, ReadError& error)
{
    result = Published{};
    if (state.source == TuningState::Source::kMtsEsp) {
        result.followMts = true;
        result.followWhileHeld = state.followWhileHeld;
        return true;
    }
    if (state.source == TuningState::Source::kEqual)
        return true;
    ScalaScale scale = ScalaScale::equalTemperament();
    if (!state.scaleText.empty() && !readScalaScale(state.scaleText, scale, error))
        return false;
    KeyboardMap map = KeyboardMap::standard();
    if (!state.mapText.empty() && !readKeyboardMap(state.mapText, map, error))
        return false;
    return tunedPitches(scale, map, result.pitches, error);
}

bool Tuning::check(const TuningState& state, ReadError& error)
{
    static_assert(sizeof(Published) < 4096, "prepared on the stack");
    Published scratch;
    return prepare(state, scratch, error);
}

void Tuning::take(const TuningState& state, const Published& result)
{
    chosen = state;
    scaleName = descriptionOf(state);
    published.draft() = result;
    published.publish();
}

bool Tuning::restore(const TuningState& state, ReadError& error)
{
    Published result;
    if (!prepare(state, result, error))
        return false;
    const std::lock_guard<std::mutex> lock(writer);
    take(state, result);
    return true;
}

bool Tuning::loadScale(const std::string& text, ReadError& error)
{
    TuningState next = this->state();
    if (next.source != TuningState::Source::kScala)
        next = TuningState{};
    next.source = TuningState::Source::kScala;
    next.scaleText = text;
    // A map chosen with another scale may not fit this one; then the scale
    // plays through the standard map rather than not at all.
    if (!check(next, error)) {
        ScalaScale scale;
        if (!readScalaScale(text, scale, error))
            return false;
        next.mapText.clear();
    }
    return restore(next, error);
}

bool Tuning::loadMap(const std::string& text, ReadError& error)
{
    KeyboardMap map;
    if (!readKeyboardMap(text, map, error))
        return false;
    TuningState next = this->state();
    if (next.source != TuningState::Source::kScala) {
        next = TuningState{};
        next.source = TuningState::Source::kScala;
    }
    next.mapText = text;
    return restore(next, error);
}

void Tuning::reset()
{
    ReadError unused;
    restore(TuningState{}, unused);
}

void Tuning::followMts(bool whileHeld)
{
    TuningState next;
    next.source = TuningState::Source::kMtsEsp;
    next.followWhileHeld = whileHeld;
    ReadError unused;
    restore(next, unused);
}

TuningState Tuning::state() const
{
    const std::lock_guard<std::mutex> lock(writer);
    return chosen;
}

std::string Tuning::name() const
{
    TuningState current;
    std::string description;
    {
        const std::lock_guard<std::mutex> lock(writer);
        current = chosen;
        description = scaleName;
    }
    if (current.source != TuningState::Source::kMtsEsp)
        return description;
    if (!mts.hasMaster())
        return "MTS-ESP: no master";
    const std::string master = mts.scaleName();
    return "MTS-ESP: " + (master.empty() ? std::string("12-TET") : master);
}

float Tuning::pitchOf(int key, int channel) const
{
    const Published& now = published.current();
    if (key < 0 || key >= KeyPitches::keyCount)
        return 0.0f;
    if (!now.followMts)
        return now.pitches.cents[key];
    const double hz = mts.frequency(key, channel);
    if (!(hz > 0.0))
        return static_cast<float>(key * 100);
    return static_cast<float>(1200.0 * std::log2(hz / kTableBase));
}

bool Tuning::plays(int key, int channel) const
{
    const Published& now = published.current();
    if (key < 0 || key >= KeyPitches::keyCount)
        return false;
    if (!now.followMts)
        return now.pitches.plays[key] != 0;
    return !mts.shouldFilter(key, channel);
}
