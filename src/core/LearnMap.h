#pragma once

#include <memory>

class MidiLearnMap;

// The one MIDI-learn map of the process, shared by every instance. It lives
// while the library's static objects or any instance do: hosts may destroy
// an instance while the process exits, after those objects are gone, and
// the instance saves the map as it goes.
extern MidiLearnMap& midiLearnMap;
std::shared_ptr<MidiLearnMap> holdMidiLearnMap();
