#include "Runtime/Graphics/ParticleSystem/ParticleSystemsModule.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystem.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/Interfaces/IParticleSystemJobs.h"
#include "Runtime/Modules/EngineModule.h"
#include "Runtime/Player/TimeManager.h"

namespace
{
void AddClasses()
{
    AddImplementedClass(ClassID(ParticleSystem), &ParticleSystem::RegisterClass, &RegisterClass_ParticleSystem);
    AddImplementedClass(ClassID(ParticleSystemRenderer), &ParticleSystemRenderer::RegisterClass, &RegisterClass_ParticleSystemRenderer);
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

// After a level load: the two stages back to back.
void UpdateParticlesAndRenderers(const EngineEventArgs&)
{
    ParticleSystem::BeginUpdateAll(FrameDeltaTime());
    ParticleSystem::EndUpdateAll();
}

class ParticleSystemJobs : public IParticleSystemJobs
{
public:
    void SyncParticleSystemJobs() override { ParticleSystem::SyncJobs(); }
};

ParticleSystemJobs s_Jobs;

const EngineEventBinding kEvents[] = {
    {EngineEvent::InstallServices, [](const EngineEventArgs&) { SetIParticleSystemJobs(&s_Jobs); }},
    {EngineEvent::UpdateParticlesAndRenderers, &UpdateParticlesAndRenderers},
};

const PlayerLoopStepBinding kLoopSteps[] = {
    {PlayerLoopAction::ParticleSystemBeginUpdateAll, &BeginUpdateAll},
    {PlayerLoopAction::ParticleSystemEndUpdateAll, &EndUpdateAll},
};
}

const EngineModule kParticleSystemsModule = {
    .name = "ParticleSystems",
    .addClasses = &AddClasses,
    .loopSteps = kLoopSteps,
    .events = kEvents,
};
