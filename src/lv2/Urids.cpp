#include "lv2/Urids.h"

#include "lv2/ParameterMapping.h"

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/midi/midi.h>
#include <lv2/parameters/parameters.h>

Urids::Urids(const LV2_URID_Map& map)
{
    auto id = [&map](const char* uri) { return map.map(map.handle, uri); };
    atomChunk = id(LV2_ATOM__Chunk);
    atomFloat = id(LV2_ATOM__Float);
    atomInt = id(LV2_ATOM__Int);
    atomSequence = id(LV2_ATOM__Sequence);
    atomBeatTime = id(LV2_ATOM__beatTime);
    midiEvent = id(LV2_MIDI__MidiEvent);
    sampleRate = id(LV2_PARAMETERS__sampleRate);
    maxBlockLength = id(LV2_BUF_SIZE__maxBlockLength);
    nominalBlockLength = id(LV2_BUF_SIZE__nominalBlockLength);
    stateChunk = id(lv2port::chunkKey);
    programChunk = id(lv2port::programKey);
}
