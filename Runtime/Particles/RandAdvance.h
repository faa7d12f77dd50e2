#pragma once
// Moving a generator forward by many steps without making them. The generator's step is linear over
// two-element arithmetic on its 128 state bits, so n steps are one 128 x 128 bit matrix; the matrices of
// the powers of two are built once per process, up to the largest jump asked for (under a lock, so any
// thread may jump), and a jump of n applies one per set bit of n. Used where a pass must leave a
// generator as if it had drawn values it did not need.

#include <cstdint>

#include "Runtime/Math/Rand.h"

// The state rand would have after steps calls of Get; short jumps just step.
void AdvanceRand(Rand& rand, uint64_t steps);
