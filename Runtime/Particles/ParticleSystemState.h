#pragma once
// The two halves of a particle system's settings and run-time data that every module operation takes:
// ParticleSystemReadOnlyState, the stored global settings (transferred by the component itself, not as a
// child), and ParticleSystemState, the run-time state that is never stored. The play state follows from
// three flags: stopped (not playing, needRestart), paused (neither), playing (playing).

#include <cstdint>
#include <span>
#include <vector>

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Particles/EmissionModule.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

class ParticleSystem;

// A sub-emitter's emission settings as its parent copies them every frame.
struct ParticleSystemSubEmitterData
{
    ParticleSystemEmissionData emissionData;
    float startLifetime = 0.0F;
    float startDelay = 0.0F;
    // The largest float when the sub-emitter loops, else its lengthInSec.
    float lengthInSec = 0.0F;
    ParticleSystem* emitter = nullptr;
};

// One recorded sub-emission, played back into the sub-emitter on the main thread.
struct SubEmitterEmitCommand
{
    ParticleSystemEmissionState emissionState;
    Vector3f position;
    Vector3f velocity;
    int32_t subEmitterType;
    int32_t subEmitterIndex;
    int32_t particlesToEmit;
    int32_t particlesToEmitContinuous;
    float deltaTime;
    float t;
    // Time simulated by the parent since the command was recorded.
    float age;
};
static_assert(sizeof(SubEmitterEmitCommand) == 60, "sub-emitter commands are 60 bytes");

enum
{
    kParticleSystemMaxSubEmitterCommands = 1024
};

// One wind zone as the external forces module sees it during one frame's jobs.
struct ParticleSystemWindZoneRecord
{
    Vector3f zonePosition;
    // The zone transform's local z axis, scale included.
    Vector3f zoneAxis;
    // 0 directional, 1 spherical; any other value pushes nothing.
    int32_t zoneMode;
    float zoneRadius;
    // The pulsing strength sampled for the frame.
    float zoneStrength;
};

// One emission recorded by a fast-forward in closed form: the particles it made are rebuilt from it.
struct ParticleSystemEmitReplay
{
    // The system's cycle time at the end of the emission step.
    float t;
    // Time simulated since.
    float age;
    float emissionCarry;
    // Time between two consecutive continuous particles.
    float spacing;
    int32_t count;
    size_t continuousCount;
    int32_t last;
};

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
    // Birth, collision and death sub-emitters of this frame: the first subEmitterCount[type] entries of
    // each array. The entries stay allocated from frame to frame (their emission records hold curves) and
    // are written over, so that a frame of a system with sub-emitters allocates nothing.
    std::vector<ParticleSystemSubEmitterData> subEmitterData[3];
    uint32_t subEmitterCount[3] = {};
    // Recorded in the update job up to subEmitterCommandCapacity (reserved on the main thread before the
    // job, so recording never allocates), played back and released in the frame's finish.
    dynamic_array<SubEmitterEmitCommand, 16, kMemParticlesTempId> subEmitterCommands;
    size_t subEmitterCommandCapacity = 0;
    ParticleSystemEmissionState emissionState;
    // The wind zones of this frame (external forces), from the main-thread preparation to the finish.
    std::vector<ParticleSystemWindZoneRecord> windZones;
    // The emissions recorded by a fast-forward in closed form.
    std::vector<ParticleSystemEmitReplay> emitReplay;
    // The collision module's planes in simulation space, from its main-thread preparation to the finish.
    dynamic_array<Plane, 16, kMemParticlesTempId> collisionPlanes;

    std::span<const ParticleSystemSubEmitterData> SubEmitters(int type) const
    {
        return std::span<const ParticleSystemSubEmitterData>(subEmitterData[type].data(), subEmitterCount[type]);
    }

    // t advances by h, recorded commands age, and the cycle wraps (once) or ends.
    void Tick(const ParticleSystemReadOnlyState& roState, float h);
    void ClearSubEmitterCommandBuffer();
};
