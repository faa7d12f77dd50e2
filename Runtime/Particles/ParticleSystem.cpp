#include "Runtime/Particles/ParticleSystem.h"

// Sections:
//   Playback
//   Particles from scripts
//   Settings from scripts
//   The frame stages
//   Sub-emitters

#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/BaseClasses/IsPlaying.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Particles/ParticleSimd.h"
#include "Runtime/Particles/ParticleSystemRenderer.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Player/QualitySettings.h"
#include "Runtime/Player/TimeManager.h"
#include "Runtime/Serialize/TransferFunctions/NaNRepairTransfer.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Threads/JobScheduler.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"
#include "Runtime/Utilities/dynamic_array.h"

NERIN_IMPLEMENT_CLASS(ParticleSystem, &ParticleSystem::InitializeClass, nullptr, nullptr)

namespace
{
ParticleSystem& ParticleReceiver(void* receiver)
{
    return *static_cast<ParticleSystem*>(static_cast<Object*>(receiver));
}
void ParticleOnDidModifyMesh(void* receiver, int, MessageData&) { ParticleReceiver(receiver).DidModifyMesh(); }
void ParticleOnDidDeleteMesh(void* receiver, int, MessageData&) { ParticleReceiver(receiver).DidDeleteMesh(); }
} // namespace

void ParticleSystem::InitializeClass()
{
    Nerin::GameObject::RegisterMessageHandler(ClassID(ParticleSystem), kDidModifyMesh, &ParticleOnDidModifyMesh, kMessageParamNone);
    Nerin::GameObject::RegisterMessageHandler(ClassID(ParticleSystem), kDidDeleteMesh, &ParticleOnDidDeleteMesh, kMessageParamNone);
}

void ParticleSystem::DidModifyMesh()
{
    m_ShapeModule.DidModifyMeshData(static_cast<Mesh*>(m_ShapeModule.mesh));
}

void ParticleSystem::DidDeleteMesh()
{
    m_MeshNode.RemoveFromList();
    m_ShapeModule.DidDeleteMesh();
}

template<class TransferFunction>
void ParticleSystem::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    ParticleSystemReadOnlyState& ro = *m_ReadOnlyState;
    transfer.Transfer(ro.lengthInSec, "lengthInSec");
    transfer.Transfer(ro.startDelay, "startDelay");
    transfer.Transfer(ro.speed, "speed");
    transfer.Transfer(ro.randomSeed, "randomSeed");
    transfer.Transfer(ro.looping, "looping");
    transfer.Transfer(ro.prewarm, "prewarm");
    transfer.Transfer(ro.playOnAwake, "playOnAwake");
    transfer.Transfer(ro.useLocalSpace, "moveWithTransform");
    ro.CheckConsistency();

    transfer.Transfer(m_InitialModule, "InitialModule");
    m_InitialModule.CheckConsistency();
    transfer.Transfer(m_ShapeModule, "ShapeModule");
    m_ShapeModule.CheckConsistency();
    transfer.Transfer(m_EmissionModule, "EmissionModule");
    m_EmissionModule.CheckConsistency();
    transfer.Transfer(*m_SizeModule, "SizeModule");
    transfer.Transfer(*m_RotationModule, "RotationModule");
    transfer.Transfer(*m_ColorModule, "ColorModule");
    transfer.Transfer(*m_UVModule, "UVModule");
    m_UVModule->CheckConsistency();
    transfer.Transfer(*m_VelocityModule, "VelocityModule");
    transfer.Transfer(*m_ForceModule, "ForceModule");
    transfer.Transfer(*m_ExternalForcesModule, "ExternalForcesModule");
    transfer.Transfer(*m_ClampVelocityModule, "ClampVelocityModule");
    m_ClampVelocityModule->CheckConsistency();
    transfer.Transfer(*m_SizeBySpeedModule, "SizeBySpeedModule");
    m_SizeBySpeedModule->CheckConsistency();
    transfer.Transfer(*m_RotationBySpeedModule, "RotationBySpeedModule");
    m_RotationBySpeedModule->CheckConsistency();
    transfer.Transfer(*m_ColorBySpeedModule, "ColorBySpeedModule");
    m_ColorBySpeedModule->CheckConsistency();
    transfer.Transfer(*m_CollisionModule, "CollisionModule");
    m_CollisionModule->CheckConsistency();
    transfer.Transfer(*m_SubModule, "SubModule");

    if (transfer.IsReading())
    {
        RepairNaNValues();
        m_State->supportsProcedural = DetermineSupportsProcedural(*this);
        m_State->invalidateProcedural = true;
    }
}

IMPLEMENT_OBJECT_SERIALIZE(ParticleSystem)
INSTANTIATE_TEMPLATE_TRANSFER(ParticleSystem)

ParticleSystemReadOnlyState::ParticleSystemReadOnlyState()
    : lengthInSec(5.0F), startDelay(0.0F), speed(1.0F), randomSeed(0), looping(true), prewarm(false), playOnAwake(true), useLocalSpace(true)
{
}

void ParticleSystemReadOnlyState::CheckConsistency()
{
    lengthInSec = std::max(0.1F, lengthInSec);
    startDelay = std::max(0.0F, startDelay);
    speed = std::max(0.0F, speed);
}

ParticleSystemState::ParticleSystemState()
    : accumulatedDt(0.0F), delayT(0.0F), playing(false), needRestart(true), stopEmitting(false), rayBudget(0), nextParticleToRaycast(0),
      isSubEmitter(false), recordSubEmits(false), supportsProcedural(true), invalidateProcedural(false), culled(false), cullTime(0.0),
      numLoops(0), emitterVelocity(0.0F, 0.0F, 0.0F), emitterScale(1.0F, 1.0F, 1.0F),
      minMaxAABB(Vector3f(0.0F, 0.0F, 0.0F), Vector3f(0.0F, 0.0F, 0.0F)), maxSize(0.0F), t(0.0F)
{
}

// The list of updated systems and the frame's pending jobs; main thread only.
struct ParticleSystemFrame
{
    static dynamic_array<ParticleSystem*>& Systems()
    {
        static dynamic_array<ParticleSystem*> s_Systems(kMemDynamicArray);
        return s_Systems;
    }
    static inline int s_RayGroup = -1;
    static inline int s_MainGroup = -1;
    static inline bool s_Pending = false;
    static inline float s_DeltaTime = 0.0F;
    // The job body: one system's simulation of the frame.
    static void* UpdateFunction(void* userData);
};

ParticleSystem::ParticleSystem(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_ReadOnlyState(new ParticleSystemReadOnlyState), m_State(new ParticleSystemState),
      m_SizeModule(new SizeModule), m_RotationModule(new RotationModule), m_ColorModule(new ColorModule), m_UVModule(new UVModule),
      m_VelocityModule(new VelocityModule), m_ForceModule(new ForceModule), m_ExternalForcesModule(new ExternalForcesModule),
      m_ClampVelocityModule(new ClampVelocityModule), m_SizeBySpeedModule(new SizeBySpeedModule),
      m_RotationBySpeedModule(new RotationBySpeedModule), m_ColorBySpeedModule(new ColorBySpeedModule),
      m_CollisionModule(new CollisionModule), m_SubModule(new SubModule), m_DeltaTime(1.0F), m_CachedCollisionQuality(0), m_RayInterval(0),
      m_RayCountdown(0), m_RayBudget(0), m_ManagerIndex(-1), m_Gravity(0.0F, 0.0F, 0.0F), m_MeshNode(this)
{
}

ParticleSystem::~ParticleSystem()
{
    // A job of this frame may still be simulating the system.
    if (m_ManagerIndex >= 0)
        SyncJobs();
    RemoveFromManager();
}

bool ParticleSystem::IsGameObjectActive() const
{
    const Nerin::GameObject* go = GetGameObjectPtr();
    return go != nullptr && go->IsActive();
}

void ParticleSystem::RefreshTransformMatrices()
{
    ParticleSystemState& state = *m_State;
    if (const Transform* transform = QueryComponent<Transform>())
    {
        state.localToWorld = transform->GetLocalToWorldMatrixNoScale();
        state.emitterScale = transform->GetWorldScaleLossy();
    }
    else
    {
        state.localToWorld = Matrix4x4f();
        state.emitterScale = Vector3f(1.0F, 1.0F, 1.0F);
    }
    InvertMatrix4x4_Full(state.localToWorld.GetPtr(), state.worldToLocal.GetPtr());
}

void ParticleSystem::RepairNaNValues()
{
    NaNRepairTransfer repair;
    ParticleSystemReadOnlyState& ro = *m_ReadOnlyState;
    repair.Transfer(ro.lengthInSec, "lengthInSec");
    repair.Transfer(ro.startDelay, "startDelay");
    repair.Transfer(ro.speed, "speed");
    repair.Transfer(m_InitialModule, "InitialModule");
    repair.Transfer(m_ShapeModule, "ShapeModule");
    repair.Transfer(m_EmissionModule, "EmissionModule");
    repair.Transfer(*m_SizeModule, "SizeModule");
    repair.Transfer(*m_RotationModule, "RotationModule");
    repair.Transfer(*m_ColorModule, "ColorModule");
    repair.Transfer(*m_UVModule, "UVModule");
    repair.Transfer(*m_VelocityModule, "VelocityModule");
    repair.Transfer(*m_ForceModule, "ForceModule");
    repair.Transfer(*m_ExternalForcesModule, "ExternalForcesModule");
    repair.Transfer(*m_ClampVelocityModule, "ClampVelocityModule");
    repair.Transfer(*m_SizeBySpeedModule, "SizeBySpeedModule");
    repair.Transfer(*m_RotationBySpeedModule, "RotationBySpeedModule");
    repair.Transfer(*m_ColorBySpeedModule, "ColorBySpeedModule");
    repair.Transfer(*m_CollisionModule, "CollisionModule");
    repair.Transfer(*m_SubModule, "SubModule");
    m_RepairedNaNs = repair.GetRepairedCount();
    m_FirstRepairedNaN = repair.GetFirstPath();
    if (m_RepairedNaNs == 0)
        return;
    ro.CheckConsistency();
    m_InitialModule.CheckConsistency();
    m_ShapeModule.CheckConsistency();
    m_EmissionModule.CheckConsistency();
    m_UVModule->CheckConsistency();
    m_ClampVelocityModule->CheckConsistency();
    m_SizeBySpeedModule->CheckConsistency();
    m_RotationBySpeedModule->CheckConsistency();
    m_ColorBySpeedModule->CheckConsistency();
    m_CollisionModule->CheckConsistency();
}

void ParticleSystem::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if (m_RepairedNaNs != 0)
    {
        ErrorStringObject(Format("Particle system '%s' has %d NaN values in its settings (the first is %s); they are read as 0", GetName(),
                                 m_RepairedNaNs, m_FirstRepairedNaN.c_str()),
                          this);
        m_RepairedNaNs = 0;
        m_FirstRepairedNaN.clear();
    }
    m_InitialModule.AwakeFromLoad(*m_ReadOnlyState);
    m_MeshNode.RemoveFromList();
    Mesh* mesh = m_ShapeModule.mesh;
    if (mesh != nullptr)
        mesh->AddObjectUser(m_MeshNode);
    m_ShapeModule.DidModifyMeshData(mesh);
    m_ShapeModule.ResetSeed(*m_ReadOnlyState);
    m_State->supportsProcedural = DetermineSupportsProcedural(*this);
    if (!IsGameObjectActive() || mode == kDefaultAwakeFromLoad)
        return;
    RefreshTransformMatrices();
    m_State->maxSize = 0.0F;
    m_State->invalidateProcedural = false;
    if (IsWorldPlaying() && m_ReadOnlyState->playOnAwake)
        Play(true);
    if (GetParticleCount() > 0 || IsPlaying())
        AddToManager();
}

void ParticleSystem::SmartReset()
{
    Super::SmartReset();
    AddParticleSystemRenderer();
}

void ParticleSystem::AddParticleSystemRenderer()
{
    Nerin::GameObject* go = GetGameObjectPtr();
    if (go == nullptr || go->QueryComponent<ParticleSystemRenderer>() != nullptr)
        return;
    std::string error;
    Nerin::Component* added = AddComponent(*go, ClassID(ParticleSystemRenderer), nullptr, &error);
    if (added == nullptr)
    {
        ErrorString(error.c_str());
        return;
    }
    if (Nerin::Material* material = Nerin::Material::GetDefaultParticleMaterial())
        static_cast<ParticleSystemRenderer*>(added)->SetMaterial(material, 0);
}

void ParticleSystem::Deactivate(DeactivateOperation operation)
{
    Super::Deactivate(operation);
    SyncJobs();
    RemoveFromManager();
}

// ---- Playback

void ParticleSystem::Play(bool autoPrewarm)
{
    if (!IsGameObjectActive() || m_State->isSubEmitter)
        return;
    ParticleSystemState& state = *m_State;
    state.stopEmitting = false;
    state.playing = true;
    if (state.needRestart)
    {
        if (!m_ReadOnlyState->prewarm)
            state.delayT = m_ReadOnlyState->startDelay;
        else if (autoPrewarm)
            AutoPrewarm();
        state.playing = true;
        state.t = 0.0F;
        state.numLoops = 0;
        state.invalidateProcedural = false;
        state.accumulatedDt = 0.0F;
        state.emissionState.Clear();
    }
    AddToManager();
}

void ParticleSystem::Stop()
{
    m_State->needRestart = true;
    m_State->stopEmitting = true;
}

void ParticleSystem::Pause()
{
    m_State->playing = false;
    m_State->needRestart = false;
    RemoveFromManager();
}

void ParticleSystem::Clear(bool updateNow)
{
    m_Particles.array_resize(0);
    m_StagingParticles.array_resize(0);
    m_State->emitReplay.clear();
    if (m_State->stopEmitting)
    {
        m_State->playing = false;
        RemoveFromManager();
    }
    if (updateNow)
    {
        UpdateBounds(*this);
        Update2(*this);
    }
}

bool ParticleSystem::IsAlive() const
{
    return m_State->playing || !m_State->needRestart || GetParticleCount() > 0;
}

void ParticleSystem::KeepUpdating()
{
    if (!IsGameObjectActive())
        return;
    m_State->playing = true;
    m_State->stopEmitting = true;
    AddToManager();
}

void ParticleSystem::Emit(int count)
{
    if (count <= 0)
        return;
    KeepUpdating();
    ParticleSystemState& state = *m_State;
    const Matrix4x4f oldLocalToWorld = state.localToWorld;
    const Matrix4x4f oldWorldToLocal = state.worldToLocal;
    const Vector3f oldScale = state.emitterScale;
    RefreshTransformMatrices();
    const size_t from = GrowParticles(size_t(count));
    StartModules(*this, m_Particles, ParticleSystemEmissionState(), state.emitterVelocity, GetSimulationMatrix(), from, 0.0F, state.t, 0, 0);
    state.localToWorld = oldLocalToWorld;
    state.worldToLocal = oldWorldToLocal;
    state.emitterScale = oldScale;
}

void ParticleSystem::AllocateAllStructuresOfArrays()
{
    for (ParticleSystemParticles* ps : {&m_Particles, &m_StagingParticles})
    {
        ps->SetUsesAxisOfRotation();
        ps->SetUsesEmitAccumulator(kParticleSystemMaxNumEmitAccumulators);
    }
}

// ---- Particles from scripts

void ParticleSystem::GetParticlesExternal(ParticleSystemParticle* records, size_t count)
{
    AllocateAllStructuresOfArrays();
    m_Particles.CopyToArrayAOS(records, std::min(count, GetParticleCount()));
}

void ParticleSystem::SetParticlesExternal(ParticleSystemParticle* records, size_t count)
{
    ParticleSystemState& state = *m_State;
    state.invalidateProcedural = true;
    for (size_t i = 0; i < count; ++i)
    {
        records[i].lifetime = std::min(records[i].lifetime, records[i].startLifetime);
        state.maxSize = std::max(state.maxSize, records[i].size);
    }
    AllocateAllStructuresOfArrays();
    m_Particles.array_resize(count);
    m_Particles.CopyFromArrayAOS(records, count);
    size_t live = count;
    for (size_t i = 0; i < live;)
    {
        if (m_Particles.lifetime[i] < 0.0F)
            KillParticle(*this, m_Particles, i, live);
        else
            ++i;
    }
    m_Particles.array_resize(live);
    if (!state.playing)
        UpdateBounds(*this);
}

void ParticleSystem::EmitParticleExternal(ParticleSystemParticle record)
{
    ParticleSystemState& state = *m_State;
    state.invalidateProcedural = true;
    record.lifetime = std::min(record.lifetime, record.startLifetime);
    state.maxSize = std::max(state.maxSize, record.size);
    if (record.lifetime <= 0.0F)
        return;
    KeepUpdating();
    m_Particles.AddParticle(record);
    if (!state.playing)
        UpdateBounds(*this);
}

size_t ParticleSystem::LimitParticleCount(size_t n) const
{
    return std::min(n, size_t(std::max(m_InitialModule.GetMaxNumParticles(), 0)));
}

size_t ParticleSystem::AddNewParticles(ParticleSystemParticles& ps, size_t n)
{
    const size_t old = ps.array_size();
    const size_t target = LimitParticleCount(old + n);
    ps.array_resize(target);
    return std::min(old, target);
}

void ParticleSystem::AddToManager()
{
    if (m_ManagerIndex >= 0)
        return;
    dynamic_array<ParticleSystem*>& systems = ParticleSystemFrame::Systems();
    if (systems.capacity() < 32)
        systems.reserve(32);
    m_ManagerIndex = int(systems.size());
    systems.push_back(this);
}

void ParticleSystem::RemoveFromManager()
{
    if (m_ManagerIndex < 0)
        return;
    dynamic_array<ParticleSystem*>& systems = ParticleSystemFrame::Systems();
    ParticleSystem* last = systems.back();
    systems[m_ManagerIndex] = last;
    last->m_ManagerIndex = m_ManagerIndex;
    systems.pop_back();
    m_ManagerIndex = -1;
}

size_t ParticleSystem::GetRegisteredCount()
{
    return ParticleSystemFrame::Systems().size();
}

ParticleSystem* ParticleSystem::GetRegistered(size_t index)
{
    return ParticleSystemFrame::Systems()[index];
}

// ---- Settings from scripts

namespace
{
void SetScalarAndRebuild(MinMaxCurve& curve, float value)
{
    curve.scalar = value;
    BuildCurves(curve.polyCurves, curve.animationCurves, curve.scalar, curve.minMaxState);
}

uint8_t ColorChannelToByte(float c)
{
    const float clamped = c > 1.0F ? 1.0F : std::max(0.0F, c);
    return uint8_t(std::trunc(clamped * 255.0F + 0.5F));
}
}

void ParticleSystem::SetEnableEmission(bool value)
{
    m_State->invalidateProcedural = true;
    m_EmissionModule.SetEnabled(value);
}

void ParticleSystem::SetEmissionRate(float value)
{
    m_State->invalidateProcedural = true;
    SetScalarAndRebuild(m_EmissionModule.GetEmissionData().rate, value);
}

void ParticleSystem::SetStartLifeTime(float value)
{
    m_State->invalidateProcedural = true;
    SetScalarAndRebuild(m_InitialModule.GetLifeTimeCurve(), value);
}

void ParticleSystem::SetStartSpeed(float value)
{
    m_State->invalidateProcedural = true;
    SetScalarAndRebuild(m_InitialModule.GetSpeedCurve(), value);
}

void ParticleSystem::SetStartSize(float value)
{
    SetScalarAndRebuild(m_InitialModule.GetSizeCurve(), value);
}

void ParticleSystem::SetStartRotation(float value)
{
    SetScalarAndRebuild(m_InitialModule.GetRotationCurve(), value);
}

ColorRGBAf ParticleSystem::GetStartColor() const
{
    const ColorRGBA32 c = m_InitialModule.GetColor().maxColor;
    return ColorRGBAf(c.r / 255.0F, c.g / 255.0F, c.b / 255.0F, c.a / 255.0F);
}

void ParticleSystem::SetStartColor(const ColorRGBAf& color)
{
    m_InitialModule.GetColor().maxColor =
        ColorRGBA32(ColorChannelToByte(color.r), ColorChannelToByte(color.g), ColorChannelToByte(color.b), ColorChannelToByte(color.a));
}

void ParticleSystem::SetGravityModifier(float value)
{
    m_State->invalidateProcedural = true;
    m_InitialModule.SetGravityModifier(value);
}

Matrix4x4f ParticleSystem::GetSimulationMatrix() const
{
    return m_ReadOnlyState->useLocalSpace ? Matrix4x4f() : m_State->localToWorld;
}

size_t ParticleSystem::GrowParticles(ParticleSystemParticles& ps, size_t count)
{
    const size_t old = ps.array_size();
    const size_t limit = size_t(std::max(m_InitialModule.GetMaxNumParticles(), 0));
    const size_t target = std::min(limit, old + count);
    if (target > old)
        ps.array_resize(target);
    return old;
}

void ParticleSystemState::Tick(const ParticleSystemReadOnlyState& roState, float h)
{
    t += h;
    for (SubEmitterEmitCommand& command : subEmitterCommands)
        command.age += h;
    if (roState.looping)
    {
        if (t > roState.lengthInSec)
        {
            t -= roState.lengthInSec;
            numLoops += 1;
        }
    }
    else
        t = std::min(roState.lengthInSec, t);
}

void ParticleSystemState::ClearSubEmitterCommandBuffer()
{
    for (uint32_t& count : subEmitterCount)
        count = 0;
    subEmitterCommands.clear_dealloc();
    subEmitterCommandCapacity = 0;
}

// ---- The frame stages ----

void ParticleSystem::Update0(ParticleSystem& system, float dt)
{
    ParticleSystemState& state = *system.m_State;
    const Vector3f oldPosition = state.localToWorld.GetPosition();
    system.RefreshTransformMatrices();
    if (state.playing && dt > 0.0001F)
    {
        if (system.m_ReadOnlyState->useLocalSpace)
            state.emitterVelocity = Vector3f(0.0F, 0.0F, 0.0F);
        else
            state.emitterVelocity = (state.localToWorld.GetPosition() - oldPosition) / dt;
    }
    AddStagingBuffer(system);
    if (system.m_RotationModule->GetEnabled() || system.m_RotationBySpeedModule->GetEnabled())
    {
        system.m_Particles.SetUsesRotationalSpeed();
        system.m_StagingParticles.SetUsesRotationalSpeed();
    }
    if (system.m_SubModule->GetEnabled())
    {
        int births = 0;
        for (const PPtr<ParticleSystem>& slot : system.m_SubModule->subEmitterBirth)
            if (static_cast<ParticleSystem*>(slot) != nullptr)
                ++births;
        if (births > 0)
        {
            system.m_Particles.SetUsesEmitAccumulator(births);
            system.m_StagingParticles.SetUsesEmitAccumulator(births);
        }
    }
    const size_t total = SetupSubEmitters(system);
    if (state.recordSubEmits)
    {
        const size_t perEmitter = size_t(std::max(CalculateMaximumSubEmitterEmitCount(system, dt), 0));
        state.subEmitterCommandCapacity = std::min<size_t>(total * perEmitter, kParticleSystemMaxSubEmitterCommands);
        state.subEmitterCommands.clear();
        state.subEmitterCommands.reserve(state.subEmitterCommandCapacity);
    }
    system.m_Gravity = GetParticlePhysicsGravity();
    if (system.m_ExternalForcesModule->GetEnabled())
        system.m_ExternalForcesModule->AllocateAndCache(*system.m_ReadOnlyState, state);
    if (system.m_CollisionModule->GetEnabled())
        system.m_CollisionModule->AllocateAndCache(*system.m_ReadOnlyState, state);
}

void ParticleSystem::Update2(ParticleSystem& system)
{
    ParticleSystemState& state = *system.m_State;
    if (!state.subEmitterCommands.empty())
    {
        const TimeManager* time = GetTimeManagerPtr();
        PlaybackSubEmitterCommandBuffer(system, time != nullptr ? time->GetFixedDeltaTime() : 0.0F);
    }
    state.ClearSubEmitterCommandBuffer();
    ExternalForcesModule::FreeCache(state);
    CollisionModule::FreeCache(state);
    AddStagingBuffer(system);
    // The renderer gets the bounds of everything it draws in its own (the transform's) space.
    if (ParticleSystemRenderer* renderer = system.QueryComponent<ParticleSystemRenderer>())
    {
        MinMaxAABB combined;
        ParticleSystemRenderer::CombineBoundsRec(system, combined, true, state.worldToLocal);
        renderer->Update(AABB(combined.GetCenter(), combined.GetExtent()));
    }
}

void ParticleSystem::AddStagingBuffer(ParticleSystem& system)
{
    ParticleSystemParticles& staging = system.m_StagingParticles;
    if (staging.array_size() == 0)
        return;
    ParticleSystemParticles& live = system.m_Particles;
    const size_t old = live.array_size();
    live.array_resize(old + staging.array_size());
    live.array_merge_preallocated(staging, old, live.usesAxisOfRotation, live.numEmitAccumulators > 0);
    staging.array_resize(0);
}

void ParticleSystem::Update(ParticleSystem& system, float dt)
{
    system.m_State->recordSubEmits = false;
    Update0(system, dt);
    Update1(system, dt);
    Update2(system);
}

namespace
{
const float kMaxStepsPerUpdate = 1024.0F;
}

void ParticleSystem::Update1(ParticleSystem& system, float dt)
{
    Update1(system, dt, false, false);
}

void ParticleSystem::Update1(ParticleSystem& system, float dt, bool fixedTimeStep, bool useProcedural)
{
    const ParticleSystemReadOnlyState& ro = *system.m_ReadOnlyState;
    ParticleSystemState& state = *system.m_State;
    state.rayBudget = size_t(std::max(system.m_RayBudget, 0));
    const float d = std::max(0.0F, ro.speed) * dt;
    const TimeManager* time = GetTimeManagerPtr();
    const float fixed = time != nullptr ? time->GetFixedDeltaTime() : 0.02F;
    // However fast a system plays (a stored or scripted speed has no upper bound), an update makes at most
    // kMaxStepsPerUpdate steps: faster still, the steps grow instead.
    const float h = std::max(fixedTimeStep ? fixed : (d > 0.03F ? d / std::ceil(d / 0.03F) : d), d / kMaxStepsPerUpdate);
    if (h < 0.00001F)
        return;
    if (state.playing)
    {
        state.accumulatedDt += d;
        if (system.GetIsDistanceEmitter())
        {
            float toT = state.t + state.accumulatedDt;
            toT = ro.looping ? std::fmod(toT, ro.lengthInSec) : std::min(toT, ro.lengthInSec);
            if (system.m_EmissionModule.GetEnabled())
            {
                size_t numContinuous = 0;
                size_t amount = 0;
                EmissionModule::Emit(state.emissionState, amount, numContinuous, system.m_EmissionModule.GetEmissionData(), state.emitterVelocity,
                                     state.t, toT, d, ro.lengthInSec);
                if (amount > 0)
                {
                    const size_t from = system.GrowParticles(amount);
                    StartModules(system, system.m_Particles, state.emissionState, state.emitterVelocity, system.GetSimulationMatrix(), from, d,
                                 toT, numContinuous, 0);
                }
            }
        }
        Update1Incremental(system, h, useProcedural);
        if (useProcedural)
            UpdateProcedural(system);
    }
    UpdateBounds(system);
}

void ParticleSystem::Update1Incremental(ParticleSystem& system, float h, bool useProcedural)
{
    const ParticleSystemReadOnlyState& ro = *system.m_ReadOnlyState;
    ParticleSystemState& state = *system.m_State;
    if (state.delayT > 0.0F)
    {
        const float d = state.delayT - state.accumulatedDt;
        state.accumulatedDt = std::max(0.0F, -d);
        state.delayT = std::max(0.0F, d);
    }
    if (state.accumulatedDt < h)
        return;
    int64_t k = int64_t(state.accumulatedDt / h) - 1;
    while (state.accumulatedDt >= h)
    {
        const float previousT = state.t;
        state.Tick(ro, h);
        if (!ro.looping && state.t >= ro.lengthInSec)
        {
            state.needRestart = true;
            state.stopEmitting = true;
        }
        if (useProcedural)
            for (ParticleSystemEmitReplay& replay : state.emitReplay)
                replay.age += h;
        else
            UpdateModulesIncremental(system, system.m_Particles, 0, h);

        if (!system.GetIsDistanceEmitter() && !state.stopEmitting)
        {
            size_t amount = 0;
            size_t numContinuous = 0;
            if (system.m_EmissionModule.GetEnabled())
                EmissionModule::Emit(state.emissionState, amount, numContinuous, system.m_EmissionModule.GetEmissionData(), state.emitterVelocity,
                                     previousT, state.t, h, ro.lengthInSec);
            if (useProcedural)
            {
                size_t total = 0;
                for (const ParticleSystemEmitReplay& replay : state.emitReplay)
                    total += size_t(std::max(replay.count, 0));
                const size_t n = system.LimitParticleCount(amount + total);
                if (n != total)
                    state.emitReplay.push_back(ParticleSystemEmitReplay{state.t, 0.0F, state.emissionState.carry, state.emissionState.interval * h,
                                                                        int32_t(std::min<size_t>(n - total, 0x7FFFFFFF)), numContinuous, 0});
            }
            else if (amount > 0)
            {
                const size_t from = system.GrowParticles(amount);
                StartModules(system, system.m_Particles, state.emissionState, state.emitterVelocity, system.GetSimulationMatrix(), from, h,
                             state.t, numContinuous, size_t(std::max<int64_t>(k, 0)));
            }
        }
        state.accumulatedDt -= h;
        AddStagingBuffer(system);
        // The wind-zone tests of the next step see the bounds as they stand.
        if (!useProcedural && state.accumulatedDt >= h && system.m_ExternalForcesModule->GetEnabled())
            UpdateBounds(system);
        k -= 1;
    }
}

void ParticleSystem::UpdateModulesIncremental(ParticleSystem& system, ParticleSystemParticles& ps, size_t fromIndex, float dt)
{
    UpdateModulesPreSimulation(system, ps, fromIndex, ps.array_size(), dt);
    SimulateParticles(system, ps, fromIndex, dt);
    UpdateModulesPostSimulation(system, ps, fromIndex, ps.array_size(), dt);
    if (system.m_CollisionModule->GetEnabled())
        system.m_CollisionModule->Update(system, ps, fromIndex, dt);
}

void ParticleSystem::UpdateModulesPreSimulation(ParticleSystem& system, ParticleSystemParticles& ps, size_t first, size_t end, float dt)
{
    ParticleSystemMotionSpaces spaces;
    GetMotionSpaces(system, spaces);
    UpdateModulesPreSimulation(system, ps, first, end, dt,
                               system.m_InitialModule.GetGravity(*system.m_ReadOnlyState, *system.m_State, system.m_Gravity), spaces);
}

void ParticleSystem::GetMotionSpaces(const ParticleSystem& system, ParticleSystemMotionSpaces& out)
{
    const ParticleSystemReadOnlyState& ro = *system.m_ReadOnlyState;
    const ParticleSystemState& state = *system.m_State;
    if (system.m_VelocityModule->GetEnabled())
        system.m_VelocityModule->GetSpaceMatrices(ro, state, out.velocity);
    if (system.m_ForceModule->GetEnabled())
        system.m_ForceModule->GetSpaceMatrices(ro, state, out.force);
    if (system.m_ExternalForcesModule->GetEnabled())
        ExternalForcesModule::GetSpaceMatrices(ro, state, out.externalForces);
    if (system.m_ClampVelocityModule->GetEnabled())
        system.m_ClampVelocityModule->GetSpaceMatrices(ro, state, out.clampVelocity);
}

void ParticleSystem::UpdateModulesPreSimulation(ParticleSystem& system, ParticleSystemParticles& ps, size_t first, size_t end, float dt,
                                                const Vector3f& gravity, const ParticleSystemMotionSpaces& spaces, const float* steps)
{
    const ParticleSystemReadOnlyState& ro = *system.m_ReadOnlyState;
    const ParticleSystemState& state = *system.m_State;
    if (steps != nullptr)
        InitialModule::UpdateWithGravity(ps, first, end, steps, gravity);
    else
        InitialModule::UpdateWithGravity(ps, first, end, dt, gravity);
    if (system.m_RotationModule->GetEnabled())
        system.m_RotationModule->Update(ro, state, ps, first, end);
    if (system.m_VelocityModule->GetEnabled())
        system.m_VelocityModule->Update(ps, first, end, spaces.velocity);
    if (system.m_ForceModule->GetEnabled())
        system.m_ForceModule->Update(ps, first, end, dt, spaces.force, steps);
    if (system.m_ExternalForcesModule->GetEnabled())
        system.m_ExternalForcesModule->Update(state, ps, first, end, dt, spaces.externalForces, steps);
    if (system.m_ClampVelocityModule->GetEnabled())
        system.m_ClampVelocityModule->Update(ps, first, end, spaces.clampVelocity);
    if (system.m_RotationBySpeedModule->GetEnabled())
        system.m_RotationBySpeedModule->Update(ro, state, ps, first, end);
}

void ParticleSystem::UpdateModulesNonIncremental(const ParticleSystem& system, const ParticleSystemParticles& ps,
                                                 ParticleSystemParticlesTempData& tempData, size_t first, size_t last)
{
    for (size_t i = first; i < last; ++i)
    {
        tempData.color[i] = ps.color[i];
        tempData.size[i] = ps.size[i];
    }
    if (system.m_ColorModule->GetEnabled())
        system.m_ColorModule->Update(ps, tempData.color, first, last);
    if (system.m_ColorBySpeedModule->GetEnabled())
        system.m_ColorBySpeedModule->Update(ps, tempData.color, first, last);
    if (system.m_SizeModule->GetEnabled())
        system.m_SizeModule->Update(ps, tempData.size, first, last);
    if (system.m_SizeBySpeedModule->GetEnabled())
        system.m_SizeBySpeedModule->Update(ps, tempData.size, first, last);
    if (gGraphicsCaps.needsToSwizzleVertexColors)
        for (size_t i = first; i < last; ++i)
            tempData.color[i] = SwizzleColorForPlatform(tempData.color[i]);
    if (system.m_UVModule->GetEnabled())
    {
        // Made on first use for everything the renderer draws; the particles before first (other systems
        // drawn by the same renderer) show the first frame. The renderer frees it.
        if (tempData.sheetIndex == nullptr)
        {
            const size_t count = std::max(tempData.particleCount, last);
            tempData.sheetIndex = static_cast<float*>(NERIN_MALLOC_ALIGNED(kMemParticlesTemp, count * sizeof(float), 16));
            std::fill(tempData.sheetIndex, tempData.sheetIndex + first, 0.0F);
        }
        system.m_UVModule->Update(ps, tempData.sheetIndex, first, last);
    }
    else if (tempData.sheetIndex != nullptr)
        std::fill(tempData.sheetIndex + first, tempData.sheetIndex + last, 0.0F);
}

void ParticleSystem::GetNumTiles(int& tilesAcross, int& tilesDown) const
{
    tilesAcross = 1;
    tilesDown = 1;
    if (m_UVModule->GetEnabled())
        m_UVModule->GetNumTiles(tilesAcross, tilesDown);
}

void ParticleSystem::UpdateModulesPostSimulation(ParticleSystem& system, ParticleSystemParticles& ps, size_t first, size_t end, float dt)
{
    if (!system.m_SubModule->GetEnabled())
        return;
    ParticleSystemState& state = *system.m_State;
    const std::span<const ParticleSystemSubEmitterData> births = state.SubEmitters(kParticleSystemSubTypeBirth);
    if (births.empty() || first >= end)
        return;
    for (size_t k = 0; k < births.size(); ++k)
    {
        const ParticleSystemSubEmitterData& data = births[k];
        if (int(k) >= ps.numEmitAccumulators)
            break;
        for (size_t i = first; i < end; ++i)
        {
            const float age = std::max(0.0F, ps.startLifetime[i] - ps.lifetime[i] - dt);
            const float tk = age - data.startDelay;
            if (tk >= 0.0F && tk < data.lengthInSec)
            {
                ParticleSystemEmissionState emissionState;
                emissionState.carry = ps.emitAccumulator[k][i];
                RecordEmit(system, ps, emissionState, data, kParticleSystemSubTypeBirth, int(k), i, tk, dt, data.lengthInSec);
                ps.emitAccumulator[k][i] = emissionState.carry;
            }
        }
    }
}

void ParticleSystem::KillParticle(ParticleSystem& system, ParticleSystemParticles& ps, size_t index, size_t& count)
{
    const std::span<const ParticleSystemSubEmitterData> deaths = system.m_State->SubEmitters(kParticleSystemSubTypeDeath);
    for (size_t j = 0; j < deaths.size(); ++j)
    {
        ParticleSystemEmissionState emissionState;
        RecordEmit(system, ps, emissionState, deaths[j], kParticleSystemSubTypeDeath, int(j), index, 0.0F, 0.0001F, 1.0F);
    }
    ps.element_assign(index, count - 1);
    --count;
}

void ParticleSystem::RecordEmit(ParticleSystem& system, ParticleSystemParticles& ps, ParticleSystemEmissionState& emissionState,
                                const ParticleSystemSubEmitterData& data, int type, int index, size_t particle, float t, float dt, float length)
{
    const ParticleSystemState& state = *system.m_State;
    Vector3f position = ps.position[particle];
    Vector3f velocity = ps.velocity[particle] + ps.animatedVelocity[particle];
    if (system.m_ReadOnlyState->useLocalSpace)
    {
        position = state.localToWorld.MultiplyPoint3(position);
        velocity = state.localToWorld.MultiplyVector3(velocity);
    }
    size_t amount = 0;
    size_t numContinuous = 0;
    EmissionModule::Emit(emissionState, amount, numContinuous, data.emissionData, velocity, t, std::min(length, t + dt), dt, length);
    if (amount == 0)
        return;
    SubEmitterEmitCommand command;
    command.emissionState = emissionState;
    command.position = position;
    command.velocity = velocity;
    command.subEmitterType = type;
    command.subEmitterIndex = index;
    command.particlesToEmit = int32_t(std::min<size_t>(amount, 0x7FFFFFFF));
    command.particlesToEmitContinuous = int32_t(std::min<size_t>(numContinuous, 0x7FFFFFFF));
    command.deltaTime = dt;
    command.t = t;
    command.age = 0.0F;
    ParticleSystemState& parent = *system.m_State;
    if (parent.recordSubEmits)
    {
        if (parent.subEmitterCommands.size() < parent.subEmitterCommandCapacity)
            parent.subEmitterCommands.push_back(command);
    }
    else if (data.emitter != nullptr)
        data.emitter->EmitCommand(command, true, 0.0F);
}

void ParticleSystem::SimulateParticles(ParticleSystem& system, ParticleSystemParticles& ps, size_t fromIndex, float dt)
{
    // Every lifetime first: a killed particle takes the last one's place, which is then checked as it is.
    size_t count = ps.array_size();
    for (size_t i = fromIndex; i < count; ++i)
        ps.lifetime[i] -= dt;
    for (size_t i = particlesimd::FirstBelowZero(ps.lifetime.data(), fromIndex, count); i < count;
         i = particlesimd::FirstBelowZero(ps.lifetime.data(), i, count))
        KillParticle(system, ps, i, count);
    ps.array_resize(count);
    if (fromIndex >= count)
        return;
    particlesimd::IntegratePositions(&ps.position[fromIndex], &ps.velocity[fromIndex], &ps.animatedVelocity[fromIndex], count - fromIndex, dt);
    if (ps.usesRotationalSpeed)
        for (size_t i = fromIndex; i < count; ++i)
            ps.rotation[i] += ps.rotationalSpeed[i] * dt;
}

void ParticleSystem::StartModules(ParticleSystem& system, ParticleSystemParticles& ps, const ParticleSystemEmissionState& emissionState,
                                  const Vector3f& emitterVelocity, const Matrix4x4f& matrix, size_t fromIndex, float dt, float t,
                                  size_t numContinuous, size_t stepOffset)
{
    const ParticleSystemReadOnlyState& ro = *system.m_ReadOnlyState;
    ParticleSystemState& state = *system.m_State;
    system.m_InitialModule.Start(ro, state, ps, matrix, fromIndex, t);
    if (system.m_ShapeModule.GetEnabled())
        system.m_ShapeModule.Start(ro, state, ps, matrix, fromIndex, t);

    const float tn = t / ro.lengthInSec;
    const MinMaxCurve& speed = system.m_InitialModule.GetSpeedCurve();
    const Vector3f inherited = emitterVelocity * system.m_InitialModule.GetInheritVelocity();
    const size_t started = ps.array_size();
    Vector3f* const velocities = ps.velocity.data();
    if (speed.minMaxState == kMMCScalar)
    {
        // A constant start speed needs no per-particle generator.
        const float value = Evaluate(speed, tn, 0.0F);
        for (size_t i = fromIndex; i < started; ++i)
            velocities[i] = velocities[i] * value + inherited;
    }
    else
        for (size_t i = fromIndex; i < started; ++i)
        {
            Rand random(GetParticleRandomSeed(ps.randomSeed[i], kParticleSystemStartSpeedRandomOffset));
            velocities[i] = velocities[i] * Evaluate(speed, tn, random.GetFloat()) + inherited;
        }

    // Nothing in the steps below moves the system's transform, so its gravity and the motion modules' space
    // matrices are the same for every particle.
    const Vector3f gravity = system.m_InitialModule.GetGravity(ro, state, system.m_Gravity);
    ParticleSystemMotionSpaces spaces;
    GetMotionSpaces(system, spaces);

    // Each new particle's first step is the part of the step after its birth, f × dt with f its birth
    // fraction (0 for a burst's). The modules take that step over all the new particles at once, each
    // with its own step; then the particles are aged and moved. A particle its step outlives dies and the
    // last one takes its place and its birth fraction, so where one dies the steps are handed out in that
    // order: no module before the ageing touches a lifetime, and each module works on each particle
    // alone, so the block gives every particle what a step of its own would.
    const auto fraction = [&](size_t j) {
        return j < numContinuous ? std::clamp((emissionState.carry + float(j)) * emissionState.interval, 0.0F, 1.0F) : 0.0F;
    };
    const size_t n = started - fromIndex;
    const float* const lifetimes = ps.lifetime.data() + fromIndex;
    dynamic_array<float, 16, kMemParticlesTempId> steps;
    bool anyDies = false;
    if (numContinuous > 0)
    {
        steps.resize_uninitialized(n);
        for (size_t k = 0; k < n; ++k)
            steps[k] = fraction(k) * dt;
        for (size_t k = 0; k < n; ++k)
            anyDies |= lifetimes[k] - steps[k] < 0.0F;
    }
    else
        for (size_t k = 0; k < n; ++k)
            anyDies |= lifetimes[k] - 0.0F * dt < 0.0F;
    const auto age = [&](size_t i, size_t j) {
        const float f = fraction(j);
        const float s = f * dt;
        ps.position[i] -= emitterVelocity * ((f + float(stepOffset)) * dt);
        ps.lifetime[i] -= s;
        return s;
    };
    const auto move = [&](size_t i, float s) {
        ps.position[i] += (ps.velocity[i] + ps.animatedVelocity[i]) * s;
        if (ps.usesRotationalSpeed)
            ps.rotation[i] += ps.rotationalSpeed[i] * s;
    };
    // The per-frame draws of the force go to the particles in the order they start, which deaths change
    // and between which births emitted at once start other particles: then each particle takes its step
    // alone, in that order.
    const bool birthsEmit = system.m_SubModule->GetEnabled();
    if ((anyDies || birthsEmit) && system.m_ForceModule->GetEnabled() && system.m_ForceModule->randomizePerFrame)
    {
        size_t count = started;
        for (size_t i = fromIndex, j = 0; i < count; ++j)
        {
            UpdateModulesPreSimulation(system, ps, i, i + 1, fraction(j) * dt, gravity, spaces);
            const float s = age(i, j);
            if (ps.lifetime[i] < 0.0F)
            {
                KillParticle(system, ps, i, count);
                continue;
            }
            move(i, s);
            UpdateModulesPostSimulation(system, ps, i, i + 1, s);
            ++i;
        }
        ps.array_resize(count);
        return;
    }
    if (anyDies && !steps.empty())
    {
        // places[k]: the new particle at place fromIndex + k as the start goes.
        dynamic_array<size_t, 16, kMemParticlesTempId> places(n);
        for (size_t k = 0; k < n; ++k)
            places[k] = fromIndex + k;
        size_t live = started;
        for (size_t i = fromIndex, j = 0; i < live; ++j)
        {
            const size_t p = places[i - fromIndex];
            const float s = fraction(j) * dt;
            steps[p - fromIndex] = s;
            if (ps.lifetime[p] - s < 0.0F)
                places[i - fromIndex] = places[--live - fromIndex];
            else
                ++i;
        }
    }
    UpdateModulesPreSimulation(system, ps, fromIndex, started, 0.0F * dt, gravity, spaces, steps.empty() ? nullptr : steps.data());

    size_t count = started;
    if (!anyDies && !birthsEmit)
        for (size_t i = fromIndex; i < started; ++i)
            move(i, age(i, i - fromIndex));
    else
        for (size_t i = fromIndex, j = 0; i < count; ++j)
        {
            const float s = age(i, j);
            if (ps.lifetime[i] < 0.0F)
            {
                KillParticle(system, ps, i, count);
                continue;
            }
            move(i, s);
            UpdateModulesPostSimulation(system, ps, i, i + 1, s);
            ++i;
        }
    ps.array_resize(count);
}

// ---- Sub-emitters ----

void ParticleSystem::ResolveSubEmitters(ParticleSystem* out[6]) const
{
    const SubModule& sub = *m_SubModule;
    const PPtr<ParticleSystem>* slots[6] = {&sub.subEmitterBirth[0],     &sub.subEmitterBirth[1], &sub.subEmitterCollision[0],
                                            &sub.subEmitterCollision[1], &sub.subEmitterDeath[0], &sub.subEmitterDeath[1]};
    for (int i = 0; i < 6; ++i)
        out[i] = *slots[i];
}

size_t ParticleSystem::SetupSubEmitters(ParticleSystem& system)
{
    ParticleSystemState& state = *system.m_State;
    if (!system.m_SubModule->GetEnabled())
        return 0;
    ParticleSystem* slots[6];
    system.ResolveSubEmitters(slots);
    size_t total = 0;
    for (int type = 0; type < kParticleSystemNumSubTypes; ++type)
    {
        std::vector<ParticleSystemSubEmitterData>& list = state.subEmitterData[type];
        size_t used = 0;
        for (int slot = 0; slot < 2; ++slot)
        {
            ParticleSystem* emitter = slots[type * 2 + slot];
            if (emitter == nullptr)
                continue;
            if (used == list.size())
                list.emplace_back();
            ParticleSystemSubEmitterData& data = list[used++];
            data.emissionData = emitter->m_EmissionModule.GetEmissionData();
            data.startLifetime = emitter->m_InitialModule.GetLifeTimeCurve().scalar;
            data.startDelay = emitter->m_ReadOnlyState->startDelay;
            data.lengthInSec = emitter->m_ReadOnlyState->looping ? std::numeric_limits<float>::max() : emitter->m_ReadOnlyState->lengthInSec;
            data.emitter = emitter;
            emitter->m_State->stopEmitting = true;
            emitter->m_State->invalidateProcedural = true;
            emitter->m_State->isSubEmitter = true;
        }
        state.subEmitterCount[type] = uint32_t(used);
        total += used;
    }
    return total;
}

float ParticleSystem::CalculateSubEmitterMaximumLifeTime(float t) const
{
    std::vector<const ParticleSystem*> path;
    return CalculateSubEmitterMaximumLifeTime(t, path);
}

float ParticleSystem::CalculateSubEmitterMaximumLifeTime(float t, std::vector<const ParticleSystem*>& path) const
{
    path.push_back(this);
    ParticleSystem* slots[6];
    ResolveSubEmitters(slots);
    float result = 0.0F;
    for (ParticleSystem* emitter : slots)
    {
        if (emitter == nullptr || emitter == this)
            continue;
        const float d = t + emitter->m_InitialModule.GetLifeTimeCurve().FindMinMax().y;
        result = std::max(result, d);
        // A system already on the path would repeat the chain forever.
        if (std::find(path.begin(), path.end(), emitter) == path.end())
            result = std::max(result, emitter->CalculateSubEmitterMaximumLifeTime(d, path));
    }
    path.pop_back();
    return result;
}

int ParticleSystem::CalculateMaximumSubEmitterEmitCount(ParticleSystem& system, float dt)
{
    const ParticleSystemReadOnlyState& ro = *system.m_ReadOnlyState;
    const ParticleSystemState& state = *system.m_State;
    const float h = dt > 0.03F ? dt / std::ceil(dt / 0.03F) : dt;
    int64_t n = int64_t(system.GetParticleCount());
    int64_t sum = 0;
    if (dt >= h && h > 0.0F)
    {
        float from = state.t;
        float remaining = dt;
        ParticleSystemEmissionState emissionState;
        for (int guard = 0; guard < 100000; ++guard)
        {
            remaining -= h;
            float to = from + (dt - remaining);
            float interval;
            if (ro.looping)
            {
                to = std::fmod(to, ro.lengthInSec);
                interval = h;
            }
            else
            {
                to = std::min(ro.lengthInSec, to);
                interval = to - from;
            }
            size_t amount = 0;
            size_t numContinuous = 0;
            if (system.m_EmissionModule.GetEnabled())
                EmissionModule::Emit(emissionState, amount, numContinuous, system.m_EmissionModule.GetEmissionData(), state.emitterVelocity, from,
                                     to, interval, ro.lengthInSec);
            n += int64_t(amount);
            sum += n;
            if (remaining < h)
                break;
            from = to;
        }
    }
    return int(std::min<int64_t>(n + sum + 5, kParticleSystemMaxSubEmitterCommands));
}

Matrix4x4f ParticleSystem::CalculateSubEmitMatrix(const Vector3f& position, const Vector3f& velocity)
{
    const float length = Magnitude(velocity);
    const Vector3f d = length > 0.00001F ? velocity / length : Vector3f(0.0F, 0.0F, 0.0F);
    const float a = std::fabs(d.z);
    const Vector3f up = Vector3f(0.0F, 0.0F, 1.0F) * (1.0F - a) + Vector3f(0.0F, 1.0F, 0.0F) * a;
    Matrix3x3f rotation;
    Matrix4x4f matrix;
    if (LookRotationToMatrix(d, up, &rotation))
        matrix = Matrix4x4f(rotation);
    matrix.m_Data[12] = position.x;
    matrix.m_Data[13] = position.y;
    matrix.m_Data[14] = position.z;
    return matrix;
}

void ParticleSystem::EmitCommand(const SubEmitterEmitCommand& command, bool toStaging, float fixedDeltaTime)
{
    if (command.particlesToEmit <= 0)
        return;
    const ParticleSystemReadOnlyState& ro = *m_ReadOnlyState;
    ParticleSystemState& state = *m_State;
    Matrix4x4f matrix = CalculateSubEmitMatrix(command.position, command.velocity);
    Vector3f velocity = command.velocity;
    if (ro.useLocalSpace)
    {
        matrix = state.worldToLocal * matrix;
        velocity = state.worldToLocal.MultiplyVector3(velocity);
    }
    const float t = ro.looping ? std::fmod(command.t, ro.lengthInSec) : command.t;
    ParticleSystemParticles& ps = toStaging ? m_StagingParticles : m_Particles;
    const size_t from = GrowParticles(ps, size_t(command.particlesToEmit));
    StartModules(*this, ps, command.emissionState, velocity, matrix, from, command.deltaTime, t, size_t(command.particlesToEmitContinuous), 0);
    if (from == 0 && IsGameObjectActive())
    {
        state.playing = true;
        state.stopEmitting = true;
        AddToManager();
    }
    if (fixedDeltaTime > 0.0001F)
        for (float age = command.age; age >= fixedDeltaTime; age -= fixedDeltaTime)
            UpdateModulesIncremental(*this, ps, from, fixedDeltaTime);
}

void ParticleSystem::PlaybackSubEmitterCommandBuffer(ParticleSystem& system, float fixedDeltaTime)
{
    ParticleSystem* slots[6];
    system.ResolveSubEmitters(slots);
    ParticleSystem* lists[kParticleSystemNumSubTypes][2] = {};
    int counts[kParticleSystemNumSubTypes] = {};
    for (int type = 0; type < kParticleSystemNumSubTypes; ++type)
        for (int slot = 0; slot < 2; ++slot)
            if (slots[type * 2 + slot] != nullptr)
                lists[type][counts[type]++] = slots[type * 2 + slot];
    // Commands are copied out first: emitting may record into this very buffer when a system is its
    // own sub-emitter.
    const dynamic_array<SubEmitterEmitCommand, 16, kMemParticlesTempId> commands = std::move(system.m_State->subEmitterCommands);
    system.m_State->subEmitterCommands.clear();
    for (const SubEmitterEmitCommand& command : commands)
    {
        if (command.subEmitterType < 0 || command.subEmitterType >= kParticleSystemNumSubTypes)
            continue;
        if (command.subEmitterIndex < 0 || command.subEmitterIndex >= counts[command.subEmitterType])
            continue;
        if (ParticleSystem* emitter = lists[command.subEmitterType][command.subEmitterIndex])
            emitter->EmitCommand(command, false, fixedDeltaTime);
    }
}

void ParticleSystem::UpdateBounds(ParticleSystem& system)
{
    ParticleSystemState& state = *system.m_State;
    const ParticleSystemParticles& ps = system.m_Particles;
    if (ps.array_size() == 0)
    {
        state.minMaxAABB = MinMaxAABB(Vector3f(0.0F, 0.0F, 0.0F), Vector3f(0.0F, 0.0F, 0.0F));
        return;
    }
    MinMaxAABB box(Vector3f(0.0F, 0.0F, 0.0F), Vector3f(0.0F, 0.0F, 0.0F));
    InitialModule& initial = system.m_InitialModule;
    const ParticleSystemRenderer* renderer = system.QueryComponent<ParticleSystemRenderer>();
    if (!CheckSupportsProcedural(system))
    {
        box.Init();
        particlesimd::EncapsulatePositions(box.m_Min, box.m_Max, ps.position.data(), ps.array_size());
    }
    else
    {
        const Vector2f speed = initial.GetSpeedCurve().FindMinMax();
        float lifetime = 0.0F;
        for (size_t i = 0; i < ps.array_size(); ++i)
            lifetime = std::max(lifetime, ps.startLifetime[i]);
        box.Encapsulate(Vector3f(0.0F, 0.0F, speed.x * lifetime));
        box.Encapsulate(Vector3f(0.0F, 0.0F, speed.y * lifetime));
        if (system.m_ShapeModule.GetEnabled())
        {
            MinMaxAABB shape;
            system.m_ShapeModule.CalculateProceduralBounds(shape, state.emitterScale, Vector2f(speed.x * lifetime, speed.y * lifetime));
            box.Encapsulate(shape);
        }
        const Vector3f fall = initial.GetGravity(*system.m_ReadOnlyState, state, system.m_Gravity) * (lifetime * lifetime * 0.5F);
        box.m_Max += Vector3f(std::max(0.0F, fall.x), std::max(0.0F, fall.y), std::max(0.0F, fall.z));
        box.m_Min += Vector3f(std::min(0.0F, fall.x), std::min(0.0F, fall.y), std::min(0.0F, fall.z));
        if (system.m_VelocityModule->GetEnabled())
        {
            MinMaxAABB travel;
            system.m_VelocityModule->CalculateProceduralBounds(travel, state.localToWorld, lifetime);
            box.m_Min += travel.m_Min;
            box.m_Max += travel.m_Max;
        }
        if (system.m_ForceModule->GetEnabled())
        {
            MinMaxAABB travel;
            system.m_ForceModule->CalculateProceduralBounds(travel, state.localToWorld, lifetime);
            box.m_Min += travel.m_Min;
            box.m_Max += travel.m_Max;
        }
    }
    (void)renderer;
    const Vector2f size = initial.GetSizeCurve().FindMinMax();
    float margin = 0.71F * std::max(size.x, size.y);
    if (system.m_SizeModule->GetEnabled())
        margin *= system.m_SizeModule->curve.FindMinMax().y;
    if (system.m_SizeBySpeedModule->GetEnabled())
        margin *= system.m_SizeBySpeedModule->curve.FindMinMax().y;
    margin = std::max(margin, state.maxSize);
    box.m_Min -= Vector3f(margin, margin, margin);
    box.m_Max += Vector3f(margin, margin, margin);
    state.minMaxAABB = box;
}

void* ParticleSystemFrame::UpdateFunction(void* userData)
{
    ParticleSystem& system = *static_cast<ParticleSystem*>(userData);
    ParticleSystem::Update1(system, system.m_DeltaTime);
    return nullptr;
}

void ParticleSystem::BeginUpdateAll(float dt)
{
    if (dt < 0.0001F)
        return;
    dynamic_array<ParticleSystem*>& systems = ParticleSystemFrame::Systems();
    for (size_t i = 0; i < systems.size();)
    {
        ParticleSystem* system = systems[i];
        if (!system->IsGameObjectActive())
        {
            system->RemoveFromManager();
            continue;
        }
        system->m_State->recordSubEmits = true;
        Update0(*system, dt);
        ++i;
    }
    ParticleSystemFrame::s_Pending = true;
    ParticleSystemFrame::s_DeltaTime = dt;
    const QualitySettings* quality = GetQualitySettingsPtr();
    AssignRayBudgets(quality != nullptr ? quality->GetCurrent().particleRaycastBudget : 0);

    int rayJobs = 0;
    for (ParticleSystem* system : systems)
        if (system->m_RayBudget > 0)
            ++rayJobs;
    const int mainJobs = int(systems.size()) - rayJobs;
    JobScheduler* scheduler = GetJobScheduler();
    ParticleSystemFrame::s_RayGroup = scheduler != nullptr ? scheduler->BeginGroup(rayJobs) : -1;
    ParticleSystemFrame::s_MainGroup = scheduler != nullptr ? scheduler->BeginGroup(mainJobs) : -1;
    for (ParticleSystem* system : systems)
    {
        system->m_DeltaTime = dt;
        const int group = system->m_RayBudget > 0 ? ParticleSystemFrame::s_RayGroup : ParticleSystemFrame::s_MainGroup;
        // A group that could not be reserved (every group taken, or no scheduler) leaves its systems to
        // the main thread, so that none of them skips the frame.
        if (group < 0 || !scheduler->SubmitJob(group, &ParticleSystemFrame::UpdateFunction, system, nullptr))
            Update1(*system, dt);
    }
    if (ParticleSystemFrame::s_RayGroup >= 0)
        scheduler->WaitForGroup(ParticleSystemFrame::s_RayGroup);
    ParticleSystemFrame::s_RayGroup = -1;
}

void ParticleSystem::AssignRayBudgets(int budget)
{
    dynamic_array<ParticleSystem*>& systems = ParticleSystemFrame::Systems();
    dynamic_array<ParticleSystem*> sharing(kMemParticlesTemp);
    for (ParticleSystem* system : systems)
    {
        const CollisionModule& collision = *system->m_CollisionModule;
        if (collision.quality != system->m_CachedCollisionQuality)
        {
            system->m_RayInterval = system->m_RayCountdown = collision.quality == 2 ? 4 : 0;
            system->m_CachedCollisionQuality = collision.quality;
        }
        system->m_RayBudget = 0;
        if (system->IsGameObjectActive() && collision.GetEnabled() && collision.type == 1 && system->m_RayCountdown == 0)
        {
            if (collision.quality <= 0)
                system->m_RayBudget = int(system->GetParticleCount());
            else
                sharing.push_back(system);
        }
    }
    if (!sharing.empty())
    {
        int left = budget;
        const int share = std::max(0, left / int(sharing.size()));
        for (ParticleSystem* system : sharing)
        {
            system->m_RayBudget = std::min(share, int(system->GetParticleCount()));
            left = std::max(0, left - system->m_RayBudget);
        }
        for (ParticleSystem* system : sharing)
        {
            const int extra = std::min(int(system->GetParticleCount()) - system->m_RayBudget, left);
            system->m_RayBudget += extra;
            left -= extra;
        }
    }
    for (ParticleSystem* system : systems)
    {
        if (system->m_RayCountdown > 0)
            --system->m_RayCountdown;
        else
            system->m_RayCountdown = system->m_RayInterval;
    }
}

void ParticleSystem::SyncJobs()
{
    if (!ParticleSystemFrame::s_Pending)
        return;
    if (ParticleSystemFrame::s_MainGroup >= 0)
        GetJobScheduler()->WaitForGroup(ParticleSystemFrame::s_MainGroup);
    ParticleSystemFrame::s_MainGroup = -1;
    // By index: playing sub-emissions back registers sub-emitters that were idle, which may grow the list.
    dynamic_array<ParticleSystem*>& systems = ParticleSystemFrame::Systems();
    if (ParticleSystemFrame::s_DeltaTime >= 0.0001F)
        for (size_t i = 0; i < systems.size(); ++i)
            Update2(*systems[i]);
    ParticleSystemFrame::s_Pending = false;
}

void ParticleSystem::EndUpdateAll()
{
    const bool frameRan = ParticleSystemFrame::s_Pending && ParticleSystemFrame::s_DeltaTime >= 0.0001F;
    SyncJobs();
    dynamic_array<ParticleSystem*>& systems = ParticleSystemFrame::Systems();
    // The collisions of the frame go to scripts: by index, since a message may register or stop systems.
    if (frameRan)
        for (size_t i = 0; i < systems.size(); ++i)
        {
            ParticleSystem* system = systems[i];
            if (system->IsGameObjectActive() && system->m_CollisionModule->collisionMessages)
            {
                system->m_Particles.collisionEvents.SwapCollisionEventArrays();
                system->m_Particles.collisionEvents.SendCollisionEvents(*system);
            }
        }
    for (size_t i = 0; i < systems.size();)
    {
        ParticleSystem* system = systems[i];
        if (system->GetParticleCount() == 0 && system->m_State->playing && system->m_State->stopEmitting)
        {
            system->m_State->playing = false;
            system->RemoveFromManager();
            continue;
        }
        ++i;
    }
}
