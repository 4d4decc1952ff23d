#pragma once

/// Fills the log velocity curve: entry k = 10^((k/127 - 1) x 1.2), a 24 dB
/// range from 0.0631 at velocity 0 to 1.0 at velocity 127.
void fillVelocityCurveTable(float table[128]);
