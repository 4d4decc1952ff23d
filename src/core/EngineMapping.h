#pragma once

#include "programs/ParameterTable.h"

#include <array>

class ControlRenderer;
class EngineParams;
class Voice;

// What a parameter's value reaches in the engine.
struct EngineTargets {
    Voice& voice;
    ControlRenderer& controls;
    EngineParams& record;
    float sampleRate;
};

// Hands a parameter's value (0..1) to the engine in engine units; `record`
// is the value as the engine record holds it (switches as 0 or 1).
using EngineSetting = void (*)(EngineTargets& engine, float value, float record);

// One entry per parameter index; the format marker's does nothing.
extern const std::array<EngineSetting, parameters::count> engineMapping;
