/*
 * Computes each entry in double precision and narrows it to float only when storing.
 */
#include "engine/VelocityCurve.h"

#include <cmath>

void fillVelocityCurveTable(float table[128])
{
    for (int k = 0; k < 128; ++k)
        table[k] = float(std::pow(10.0, (double(k) / 127.0 - 1.0) * 1.2));
}
