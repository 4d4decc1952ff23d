#pragma once

#include <lv2/urid/urid.h>

// The URIs the plug-in meets at run time, mapped once when it is created.
struct Urids {
    LV2_URID atomChunk = 0;
    LV2_URID atomFloat = 0;
    LV2_URID atomInt = 0;
    LV2_URID atomSequence = 0;
    LV2_URID atomBeatTime = 0;
    LV2_URID midiEvent = 0;
    LV2_URID sampleRate = 0;
    LV2_URID maxBlockLength = 0;
    LV2_URID nominalBlockLength = 0;
    LV2_URID stateChunk = 0;
    LV2_URID programChunk = 0;

    explicit Urids(const LV2_URID_Map& map);
};
