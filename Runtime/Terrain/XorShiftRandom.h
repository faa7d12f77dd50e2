#pragma once
// The terrain's scattering draws from the engine's 128-bit xorshift generator (Runtime/Math/Rand.h): grass
// placement seeds one anew for every sample, so a sample's instances never depend on what was drawn
// before. One generator belongs to one thread at a time.

#include "Runtime/Math/Rand.h"

typedef Rand XorShiftRandom;
