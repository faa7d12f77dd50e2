#pragma once
// ParticleSystem (class 198): one modular particle effect. It owns its stored global settings (the
// read-only state), its run-time state, sixteen modules (initial, shape and emission by value, the other
// thirteen owned) and two particle containers: the live particles and the staging particles that
// sub-emissions of the frame land in before they are merged.
//
// Play state: stopped (not playing, needRestart), paused (neither), playing. Play restarts time, delay
// and emission carry whenever needRestart is set, and leaves needRestart as it was, so a second Play on a
// playing system restarts it again; Pause clears needRestart, so the next Play continues. Stop stops the
// emission; the frame update stops and unregisters the system once its last particle has died.
//
// Every frame the registered systems are advanced in three stages: Update0 prepares each system on the
// main thread, Update1 simulates one system (a job on the engine's JobScheduler, or the calling thread),
// Update2 finishes it on the main thread. BeginUpdateAll runs the first stage and submits the jobs;
// SyncJobs waits for them and runs the third stage; EndUpdateAll does the same and unregisters finished
// systems. Between the two every main-thread reader of a system calls SyncJobs first. A job touches only
// its own system; sub-emissions into other systems are recorded and played back by Update2.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/IntrusiveList.h"
#include "Runtime/Particles/EmissionModule.h"
#include "Runtime/Particles/InitialModule.h"
#include "Runtime/Particles/ParticleSystemModules.h"
#include "Runtime/Particles/ParticleSystemParticle.h"
#include "Runtime/Particles/ParticleSystemState.h"
#include "Runtime/Math/Color.h"

class ParticleSystem : public Nerin::Component
{
    NERIN_DECLARE_OBJECT(ParticleSystem, Nerin::Component)
    DECLARE_OBJECT_SERIALIZE(ParticleSystem)
public:
    ParticleSystem(MemLabelId label, ObjectCreationMode mode);
    ~ParticleSystem() override;

    static void InitializeClass();
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // The shape module's mesh changed or went away.
    void DidModifyMesh();
    void DidDeleteMesh();
    // Adds the particle renderer.
    void SmartReset() override;
    // Adds a ParticleSystemRenderer with the default particle material when the game object has none;
    // a failure to add one is logged.
    void AddParticleSystemRenderer();
    // Finishes pending update jobs, then unregisters.
    void Deactivate(DeactivateOperation operation) override;

    // Play state.
    void Play(bool autoPrewarm = true);
    void Stop();
    void Pause();
    // Empties both containers; a system that no longer emits stops playing and unregisters.
    void Clear(bool updateNow = true);
    bool IsAlive() const;
    // Runs the system forward by t seconds at once on this thread and leaves it paused. With restart it
    // starts afresh and simulates only the time in which particles still alive at t were born, in
    // closed form where the system allows it.
    void Simulate(float t, bool restart);
    // The prewarm of a looping system.
    void AutoPrewarm();
    // How much of t must be simulated (simTime) and where in the cycle to start; false when nothing a
    // non-looping system emits can still be alive at t.
    bool ComputePrewarmStartParameters(float& simTime, float t);
    // Culling by the renderer's visibility: an invisible system that can be rebuilt in closed form is
    // emptied and no longer updated; when it is seen again it is fast-forwarded by the time it missed.
    void Cull();
    void RendererBecameVisible();
    void RendererBecameInvisible();
    // Whether the settings allow the closed-form update (read after every load).
    static bool DetermineSupportsProcedural(const ParticleSystem& system);
    // Not in stretched drawing, supported and not invalidated since.
    static bool CheckSupportsProcedural(const ParticleSystem& system);
    // Every particle rebuilt from the recorded emissions, their ages, gravity and the closed-form modules.
    static void UpdateProcedural(ParticleSystem& system);
    bool IsPlaying() const { return m_State->IsPlaying(); }
    bool IsPaused() const { return m_State->IsPaused(); }
    bool IsStopped() const { return m_State->IsStopped(); }
    // Plays without continuous emission while the game object is active.
    void KeepUpdating();
    // count particles at once at the current time.
    void Emit(int count);

    // Particles of the script API (84-byte records). Get switches on the axis of rotation and two emit
    // accumulators first. Set caps each record's lifetime at its start lifetime (written back into
    // the records), replaces all particles and removes those of negative lifetime (with their death
    // sub-emissions). EmitParticleExternal adds one record, capped the same way; a record without
    // lifetime left only widens maxSize.
    void GetParticlesExternal(ParticleSystemParticle* records, size_t count);
    void SetParticlesExternal(ParticleSystemParticle* records, size_t count);
    void EmitParticleExternal(ParticleSystemParticle record);
    // min(n, the maximum particle count).
    size_t LimitParticleCount(size_t n) const;
    // Grows the container to min(maximum, count + n); the index of the first new particle.
    size_t AddNewParticles(ParticleSystemParticles& ps, size_t n);
    void AllocateAllStructuresOfArrays();

    // Registration in the list of updated systems (order not stable).
    void AddToManager();
    void RemoveFromManager();
    bool IsRegistered() const { return m_ManagerIndex >= 0; }

    // Settings of the script API.
    float GetLengthInSec() const { return m_ReadOnlyState->lengthInSec; }
    float GetStartDelay() const { return m_ReadOnlyState->startDelay; }
    void SetStartDelay(float value) { m_ReadOnlyState->startDelay = value; }
    float GetPlaybackSpeed() const { return m_ReadOnlyState->speed; }
    void SetPlaybackSpeed(float value) { m_ReadOnlyState->speed = value; }
    bool GetLoop() const { return m_ReadOnlyState->looping; }
    void SetLoop(bool value) { m_ReadOnlyState->looping = value; }
    bool GetPrewarm() const { return m_ReadOnlyState->prewarm; }
    void SetPrewarm(bool value) { m_ReadOnlyState->prewarm = value; }
    bool GetPlayOnAwake() const { return m_ReadOnlyState->playOnAwake; }
    void SetPlayOnAwake(bool value) { m_ReadOnlyState->playOnAwake = value; }
    // 0 local, 1 world; setting anything but 0 selects world space.
    int GetSimulationSpace() const { return m_ReadOnlyState->useLocalSpace ? 0 : 1; }
    void SetSimulationSpace(int space) { m_ReadOnlyState->useLocalSpace = space == 0; }
    uint32_t GetRandomSeed() const { return m_ReadOnlyState->randomSeed; }
    void SetRandomSeed(uint32_t value) { m_ReadOnlyState->randomSeed = value; }
    float GetSecPosition() const { return m_State->t; }
    void SetSecPosition(float value) { m_State->t = value; }
    bool GetEnableEmission() const { return m_EmissionModule.GetEnabled(); }
    void SetEnableEmission(bool value);
    float GetEmissionRate() const { return m_EmissionModule.GetEmissionData().rate.scalar; }
    void SetEmissionRate(float value);
    float GetStartLifeTime() const { return m_InitialModule.GetLifeTimeCurve().scalar; }
    void SetStartLifeTime(float value);
    float GetStartSpeed() const { return m_InitialModule.GetSpeedCurve().scalar; }
    void SetStartSpeed(float value);
    float GetStartSize() const { return m_InitialModule.GetSizeCurve().scalar; }
    void SetStartSize(float value);
    float GetStartRotation() const { return m_InitialModule.GetRotationCurve().scalar; }
    void SetStartRotation(float value);
    ColorRGBAf GetStartColor() const;
    // Each channel clamped to 0..1 and stored as the byte trunc(c * 255 + 0.5).
    void SetStartColor(const ColorRGBAf& color);
    float GetGravityModifier() const { return m_InitialModule.GetGravityModifier(); }
    void SetGravityModifier(float value);
    size_t GetParticleCount() const { return m_Particles.array_size(); }
    bool GetIsDistanceEmitter() const { return m_EmissionModule.GetEmissionData().type == 1; }
    int GetRayBudget() const { return m_RayBudget; }
    void SetRayBudget(int value) { m_RayBudget = value; }

    ParticleSystemParticles& GetParticles() { return m_Particles; }
    ParticleSystemParticles& GetStagingParticles() { return m_StagingParticles; }
    const ParticleSystemReadOnlyState& GetReadOnlyState() const { return *m_ReadOnlyState; }
    ParticleSystemReadOnlyState& GetReadOnlyState() { return *m_ReadOnlyState; }
    const ParticleSystemState& GetState() const { return *m_State; }
    ParticleSystemState& GetState() { return *m_State; }
    InitialModule& GetInitialModule() { return m_InitialModule; }
    ShapeModule& GetShapeModule() { return m_ShapeModule; }
    EmissionModule& GetEmissionModule() { return m_EmissionModule; }
    SizeModule& GetSizeModule() { return *m_SizeModule; }
    RotationModule& GetRotationModule() { return *m_RotationModule; }
    ColorModule& GetColorModule() { return *m_ColorModule; }
    UVModule& GetUVModule() { return *m_UVModule; }
    VelocityModule& GetVelocityModule() { return *m_VelocityModule; }
    ForceModule& GetForceModule() { return *m_ForceModule; }
    ExternalForcesModule& GetExternalForcesModule() { return *m_ExternalForcesModule; }
    ClampVelocityModule& GetClampVelocityModule() { return *m_ClampVelocityModule; }
    SizeBySpeedModule& GetSizeBySpeedModule() { return *m_SizeBySpeedModule; }
    RotationBySpeedModule& GetRotationBySpeedModule() { return *m_RotationBySpeedModule; }
    ColorBySpeedModule& GetColorBySpeedModule() { return *m_ColorBySpeedModule; }
    CollisionModule& GetCollisionModule() { return *m_CollisionModule; }
    SubModule& GetSubModule() { return *m_SubModule; }

    // The frame stages over every registered system; dt is the frame's delta time.
    static void BeginUpdateAll(float dt);
    static void EndUpdateAll();
    // Waits for the frame's jobs and finishes every system; nothing when none are pending.
    static void SyncJobs();
    // The three stages of one system at once on the calling thread, sub-emissions emitted at once.
    static void Update(ParticleSystem& system, float dt);
    // The registered systems, in list order.
    static size_t GetRegisteredCount();
    static ParticleSystem* GetRegistered(size_t index);

    // One frame of simulation with the step rules; the worker's part of the frame.
    static void Update1(ParticleSystem& system, float dt);
    // Shares the frame's raycast budget among the systems colliding with the world at a reduced quality,
    // and advances every system's ray countdown (quality 2 raycasts one frame in five).
    static void AssignRayBudgets(int budget);
    // The bounds in simulation space of the current particles.
    static void UpdateBounds(ParticleSystem& system);
    // The renderer's per-draw colours and sizes of particles first..last: the stored ones, multiplied by
    // the enabled colour and size modules.
    static void UpdateModulesNonIncremental(const ParticleSystem& system, const ParticleSystemParticles& ps,
                                            ParticleSystemParticlesTempData& tempData, size_t first, size_t last);
    // The texture sheet's tiles when its module is enabled, else 1 and 1.
    void GetNumTiles(int& tilesAcross, int& tilesDown) const;

    // Sub-emitters.
    // Copies this frame's sub-emitter settings into the state and marks the sub-emitters; the total count.
    static size_t SetupSubEmitters(ParticleSystem& system);
    // The latest time particles of the sub-emitter chain can live when started at t. A chain that comes
    // back to a system already on the path (A names B, B names A) is not followed again.
    float CalculateSubEmitterMaximumLifeTime(float t) const;
    // An upper estimate of the sub-emissions one sub-emitter may record in a frame of dt.
    static int CalculateMaximumSubEmitterEmitCount(ParticleSystem& system, float dt);
    // Emits one command's particles into this system: into the live particles (toStaging false) or the
    // staging particles; with fixedDeltaTime above 0.0001 the new particles catch up with the command's
    // age in fixed steps.
    void EmitCommand(const SubEmitterEmitCommand& command, bool toStaging, float fixedDeltaTime);
    // The matrix sub-emitted particles start from: looking along velocity, at position.
    static Matrix4x4f CalculateSubEmitMatrix(const Vector3f& position, const Vector3f& velocity);
    // Plays every recorded command back into its sub-emitter and empties the buffer.
    static void PlaybackSubEmitterCommandBuffer(ParticleSystem& system, float fixedDeltaTime);
    // Removes particle index (death sub-emissions recorded first); count is the live count.
    static void KillParticle(ParticleSystem& system, ParticleSystemParticles& ps, size_t index, size_t& count);

private:
    friend struct ParticleSystemFrame;
    friend class CollisionModule;
    static void Update0(ParticleSystem& system, float dt);
    static void Update2(ParticleSystem& system);
    static void Update1(ParticleSystem& system, float dt, bool fixedTimeStep, bool useProcedural);
    static void Update1Incremental(ParticleSystem& system, float h, bool useProcedural);
    static void UpdateModulesIncremental(ParticleSystem& system, ParticleSystemParticles& ps, size_t fromIndex, float dt);
    static void UpdateModulesPreSimulation(ParticleSystem& system, ParticleSystemParticles& ps, size_t first, size_t end, float dt);
    // The same with the initial module's gravity (InitialModule::GetGravity) and the motion modules' space
    // matrices (GetMotionSpaces) worked out by the caller for the transform as it stands; where steps is
    // given, each particle's own step (particle i's at steps[i - first]) takes the place of dt.
    static void UpdateModulesPreSimulation(ParticleSystem& system, ParticleSystemParticles& ps, size_t first, size_t end, float dt,
                                           const Vector3f& gravity, const ParticleSystemMotionSpaces& spaces, const float* steps = nullptr);
    static void GetMotionSpaces(const ParticleSystem& system, ParticleSystemMotionSpaces& out);
    static void SimulateParticles(ParticleSystem& system, ParticleSystemParticles& ps, size_t fromIndex, float dt);
    static void UpdateModulesPostSimulation(ParticleSystem& system, ParticleSystemParticles& ps, size_t first, size_t end, float dt);
    static void StartModules(ParticleSystem& system, ParticleSystemParticles& ps, const ParticleSystemEmissionState& emissionState,
                             const Vector3f& emitterVelocity, const Matrix4x4f& matrix, size_t fromIndex, float dt, float t,
                             size_t numContinuous, size_t stepOffset);
    static void AddStagingBuffer(ParticleSystem& system);
    static void RecordEmit(ParticleSystem& system, ParticleSystemParticles& ps, ParticleSystemEmissionState& emissionState,
                           const ParticleSystemSubEmitterData& data, int type, int index, size_t particle, float t, float dt, float length);
    float CalculateSubEmitterMaximumLifeTime(float t, std::vector<const ParticleSystem*>& path) const;
    // The six sub-emitter slots resolved, in slot order, unresolved ones null.
    void ResolveSubEmitters(ParticleSystem* out[6]) const;
    // Grows a container by count, limited by the maximum particle count; the old count.
    size_t GrowParticles(size_t count) { return GrowParticles(m_Particles, count); }
    size_t GrowParticles(ParticleSystemParticles& ps, size_t count);
    Matrix4x4f GetSimulationMatrix() const;
    void RefreshTransformMatrices();
    bool IsGameObjectActive() const;

    ParticleSystemParticles m_Particles;
    ParticleSystemParticles m_StagingParticles;
    std::unique_ptr<ParticleSystemReadOnlyState> m_ReadOnlyState;
    std::unique_ptr<ParticleSystemState> m_State;
    InitialModule m_InitialModule;
    ShapeModule m_ShapeModule;
    EmissionModule m_EmissionModule;
    std::unique_ptr<SizeModule> m_SizeModule;
    std::unique_ptr<RotationModule> m_RotationModule;
    std::unique_ptr<ColorModule> m_ColorModule;
    std::unique_ptr<UVModule> m_UVModule;
    std::unique_ptr<VelocityModule> m_VelocityModule;
    std::unique_ptr<ForceModule> m_ForceModule;
    std::unique_ptr<ExternalForcesModule> m_ExternalForcesModule;
    std::unique_ptr<ClampVelocityModule> m_ClampVelocityModule;
    std::unique_ptr<SizeBySpeedModule> m_SizeBySpeedModule;
    std::unique_ptr<RotationBySpeedModule> m_RotationBySpeedModule;
    std::unique_ptr<ColorBySpeedModule> m_ColorBySpeedModule;
    std::unique_ptr<CollisionModule> m_CollisionModule;
    std::unique_ptr<SubModule> m_SubModule;
    float m_DeltaTime;
    int m_CachedCollisionQuality;
    int m_RayInterval;
    int m_RayCountdown;
    int m_RayBudget;
    int m_ManagerIndex;
    // The physics gravity read on the main thread before the jobs.
    Vector3f m_Gravity;
    // Links the system into the shape module's mesh's users, so that its change messages reach it.
    ListNode<Object> m_MeshNode;
    // After a read: NaN values of the settings and modules become 0 (and the modules' bounds are applied
    // again); AwakeFromLoad, on the main thread, logs how many there were and where the first was.
    void RepairNaNValues();
    int m_RepairedNaNs = 0;
    std::string m_FirstRepairedNaN;
};

void RegisterClass_ParticleSystem();
