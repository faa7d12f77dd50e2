#pragma once
// The random number generator of the scripts' Random class: one process-wide Xorshift-128 state of four
// 32-bit words, seeded from a 32-bit seed. A draw is one step; a unit float maps the step's low 23 bits
// onto [0, 1] with both ends included. The order of draws of each operation is fixed, so a seed always
// gives the same values. Main thread only; never locked.

#include <cstdint>

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"

class ScriptingRand
{
public:
    explicit ScriptingRand(uint32_t seed = 0) { SetSeed(seed); }

    void SetSeed(uint32_t seed);
    // The first state word: the seed until the first draw.
    uint32_t GetSeed() const { return x; }
    // One step; returns the new last word.
    uint32_t Get();
    // One draw as a unit float in [0, 1].
    float GetFloat();

    // The state words in order x, y, z, w.
    uint32_t x, y, z, w;
};

// The scripts' generator, seeded with the current time in seconds at process start.
extern ScriptingRand gScriptingRand;

// (1 - u) * max + u * min for one draw u.
float RandomRange(ScriptingRand& rand, float min, float max);
// [min, max) for min < max, (max, min] for max < min, min without a step when equal.
int RandomRangeInt(ScriptingRand& rand, int min, int max);
Vector3f RandomUnitVector(ScriptingRand& rand);
Vector3f RandomPointInsideUnitSphere(ScriptingRand& rand);
Vector2f RandomPointInsideUnitCircle(ScriptingRand& rand);
Quaternionf RandomQuaternion(ScriptingRand& rand);
Quaternionf RandomQuaternionUniformDistribution(ScriptingRand& rand);
