#pragma once
// The two halves of a particle system's settings and run-time data that every module operation takes:
// ParticleSystemReadOnlyState, the stored global settings (transferred by the component itself, not as a
// child), and ParticleSystemState, the run-time state that is never stored. The play state follows from
// three flags: stopped (not playing, needRestart), paused (neither), playing (playing).

#include <cstdint>

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Graphics/ParticleSystem/EmissionModule.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"

struct ParticleSystemReadOnlyState
{
    ParticleSystemReadOnlyState();

    // lengthInSec at least 0.1, startDelay and speed at least 0 (a NaN becomes the bound).
    void CheckConsistency();

    float lengthInSec;
    float startDelay;
    float speed;
    uint32_t randomSeed;
    bool looping;
    bool prewarm;
    bool playOnAwake;
    // True: particles live in the transform's local space; false: in world space.
    bool useLocalSpace;
};

struct ParticleSystemState
{
    ParticleSystemState();

    bool IsPlaying() const { return playing; }
    bool IsPaused() const { return !playing && !needRestart; }
    bool IsStopped() const { return !playing && needRestart; }

    float accumulatedDt;
    float delayT;
    bool playing;
    bool needRestart;
    bool stopEmitting;
    size_t rayBudget;
    size_t nextParticleToRaycast;
    bool isSubEmitter;
    bool recordSubEmits;
    bool supportsProcedural;
    bool invalidateProcedural;
    bool culled;
    double cullTime;
    int numLoops;
    Matrix4x4f localToWorld;
    Matrix4x4f worldToLocal;
    Vector3f emitterVelocity;
    Vector3f emitterScale;
    MinMaxAABB minMaxAABB;
    float maxSize;
    float t;
    ParticleSystemEmissionState emissionState;
};
