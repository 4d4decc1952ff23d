#pragma once

// The tests' window on a synth's engine state: what no face may reach, but
// a test must set up or read back.

#include "core/Synth.h"

namespace core {

class SynthProbe {
public:
    explicit SynthProbe(Synth& synth) : synth(synth) {}

    ControlRenderer& controls() { return synth.controls; }
    EngineParams& engineParams() { return synth.engineParams; }
    ProgramBank& programs() { return synth.programs; }
    int& blockSize() { return synth.blockSize; }
    float (&pendingControllerValues())[128] { return synth.intake.pendingValues(); }
    float (&velocityCurveTable())[128] { return synth.velocityCurveTable; }
    // The control events of the last stretch rendered.
    const ControlEventList& queuedEvents() const { return synth.controlEvents; }
    bool loadBankImage(const void* data, std::size_t size) { return synth.loadBankImage(data, size); }

private:
    Synth& synth;
};

} // namespace core
