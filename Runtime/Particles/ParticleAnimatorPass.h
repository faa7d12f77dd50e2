#pragma once
// The animator's per-particle pass over an emitter's array, eight particles at a time in AVX2 registers
// where the processor has them, then four in SSE2 registers, with the scalar step for what is left. Every particle gets the same float operations in the same order
// as one particle alone would, so the results are bit for bit those of a particle-by-particle loop: dead
// particles are replaced by the last one and handled in the same pass, live ones take their three draws
// (z, y, x) from the generator in array order, and the bounds keep the first of equal extremes. When the
// random force is zero the draws add nothing, and the generator is moved past them in one jump.

#include "Runtime/Particles/ParticleStruct.h"

struct AnimatorStep
{
    float deltaTime = 0.0F;
    // force, rotation axis and random force extents, each times the time step.
    Vector3f forceStep;
    Vector3f axisStep;
    Vector3f rndStep;
    // damping and growth raised to the time step.
    float dampingFactor = 1.0F;
    float growFactor = 1.0F;
    bool animateColor = true;
    // Birth (0) to death (4).
    ColorRGBA32 keys[5];
};

// Ages, removes, colours, moves, grows and turns the particles; bounds grows by every live position.
void AnimateLegacyParticles(ParticleArray& particles, MinMaxAABB& bounds, const AnimatorStep& step, Rand& rand);
