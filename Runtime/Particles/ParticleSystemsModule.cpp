#include "Runtime/Particles/ParticleSystemsModule.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Filters/Misc/MeshFilter.h"
#include "Runtime/Particles/EllipsoidParticleEmitter.h"
#include "Runtime/Particles/MeshParticleEmitter.h"
#include "Runtime/Particles/ParticleAnimator.h"
#include "Runtime/Particles/ParticleEmitter.h"
#include "Runtime/Particles/ParticleRenderer.h"
#include "Runtime/Particles/WorldParticleCollider.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Particles/ParticleSystemModules.h"
#include "Runtime/Particles/ParticleSystemRenderer.h"
#include "Runtime/Interfaces/IParticleSystemJobs.h"
#include "Runtime/Interfaces/IParticleSystemRendering.h"
#include "Runtime/Modules/EngineModule.h"
#include "Runtime/Player/TimeManager.h"

namespace
{
void AddClasses()
{
    AddImplementedClass(ClassID(ParticleSystem), &ParticleSystem::RegisterClass, &RegisterClass_ParticleSystem);
    AddImplementedClass(ClassID(ParticleSystemRenderer), &ParticleSystemRenderer::RegisterClass, &RegisterClass_ParticleSystemRenderer);
    AddImplementedClass(ClassID(ParticleEmitter), &ParticleEmitter::RegisterClass, &RegisterClass_ParticleEmitter);
    AddImplementedClass(ClassID(ParticleAnimator), &ParticleAnimator::RegisterClass, &RegisterClass_ParticleAnimator);
    AddImplementedClass(ClassID(EllipsoidParticleEmitter), &EllipsoidParticleEmitter::RegisterClass, &RegisterClass_EllipsoidParticleEmitter);
    AddImplementedClass(ClassID(ParticleRenderer), &ParticleRenderer::RegisterClass, &RegisterClass_ParticleRenderer);
    AddImplementedClass(ClassID(WorldParticleCollider), &WorldParticleCollider::RegisterClass, &RegisterClass_WorldParticleCollider);
    AddImplementedClass(ClassID(MeshParticleEmitter), &MeshParticleEmitter::RegisterClass, &RegisterClass_MeshParticleEmitter);
}

float FrameDeltaTime()
{
    const TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetDeltaTime() : 0.0F;
}

void BeginUpdateAll()
{
    ParticleSystem::BeginUpdateAll(FrameDeltaTime());
}

void EndUpdateAll()
{
    ParticleSystem::EndUpdateAll();
}

void EmitterUpdateAll()
{
    ParticleEmitter::UpdateAllParticleSystems();
}

// After a level load: the plane caches empty, the two stages back to back, then the legacy emitters.
void UpdateParticlesAndRenderers(const EngineEventArgs&)
{
    CollisionModule::LevelWasLoaded();
    ParticleSystem::BeginUpdateAll(FrameDeltaTime());
    ParticleSystem::EndUpdateAll();
    ParticleEmitter::UpdateAllParticleSystems();
}

class ParticleSystemJobs : public IParticleSystemJobs
{
public:
    void SyncParticleSystemJobs() override { ParticleSystem::SyncJobs(); }
};

ParticleSystemJobs s_Jobs;

// The batch renderer's runs of particle-system renderers (renderer type 8 only reaches here).
class ParticleSystemRendering : public IParticleSystemRendering
{
public:
    int GetRenderMode(const BaseRenderer& renderer) override
    {
        return static_cast<const ParticleSystemRenderer&>(static_cast<const SceneRenderer&>(renderer)).GetData().renderMode;
    }
    void RenderMultiple(const BatchInstanceData* instances, size_t count, const ChannelAssigns& channels) override
    {
        ParticleSystemRenderer::RenderMultiple(instances, count, channels);
    }
};

ParticleSystemRendering s_Rendering;

// The mesh emitter on a mesh filter's game object follows the filter's mesh.
class MeshEmitterMeshes : public IMeshFilterMeshUsers
{
public:
    void MeshFilterMeshChanged(Nerin::GameObject& go, PPtr<Mesh> mesh) override
    {
        if (MeshParticleEmitter* emitter = go.QueryComponent<MeshParticleEmitter>())
            emitter->SetMesh(mesh);
    }
};

MeshEmitterMeshes s_MeshEmitterMeshes;

void InstallServices(const EngineEventArgs&)
{
    SetIParticleSystemJobs(&s_Jobs);
    SetIParticleSystemRendering(&s_Rendering);
    SetIMeshFilterMeshUsers(&s_MeshEmitterMeshes);
}

const EngineEventBinding kEvents[] = {
    {EngineEvent::InstallServices, &InstallServices},
    {EngineEvent::UpdateParticlesAndRenderers, &UpdateParticlesAndRenderers},
};

const PlayerLoopStepBinding kLoopSteps[] = {
    {PlayerLoopAction::ParticleSystemBeginUpdateAll, &BeginUpdateAll},
    {PlayerLoopAction::ParticleEmitterUpdateAll, &EmitterUpdateAll},
    {PlayerLoopAction::ParticleSystemEndUpdateAll, &EndUpdateAll},
};
}

const EngineModule kParticleSystemsModule = {
    .name = "ParticleSystems",
    .addClasses = &AddClasses,
    .loopSteps = kLoopSteps,
    .events = kEvents,
};
