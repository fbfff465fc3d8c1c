// Standard normal deviates from a random stream by Marsaglia's polar
// method: two uniform numbers in (-1, 1) accepted within the unit circle
// give two independent normal deviates. A simulation starts its own
// deviates from its own stream, so nothing is carried from one simulation
// to the next.
#pragma once

#include "companion/study/RandomStream.h"

namespace vardelm {

struct NormalDeviates {
    RandomStream stream;
    double spare = 0;
    bool hasSpare = false;
};

NormalDeviates normalDeviatesFrom(const RandomStream& stream);

double nextNormal(NormalDeviates& deviates);

}  // namespace vardelm
