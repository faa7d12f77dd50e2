// ParticleSystem binding file. Particle systems are updated by jobs on worker threads during part of the
// frame, so every member of the system except the collider lookup and the two collision-event members
// first waits for those jobs (and their main-thread finish), then resolves the system again: scripts
// always see and change a settled system. The renderer's members read and write its settings directly.

#include <algorithm>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/ExportGenerated/BindingObjectResolution.h"
#include "Runtime/ExportGenerated/BindingTable.h"
#include "Runtime/ExportGenerated/ParticleSystemBindings.bindings.h"
#include "Runtime/Particles/ParticleCollisionEvents.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Particles/ParticleSystemParticle.h"
#include "Runtime/Particles/ParticleSystemRenderer.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mono/MonoIncludes.h"

namespace
{
// `this` resolved, the particle jobs waited for, then resolved again (it may have gone meanwhile).
ParticleSystem& Self(ScriptingObjectPtr self)
{
    ResolveBindingObjectOrRaise<ParticleSystem>(self);
    ParticleSystem::SyncJobs();
    return ResolveBindingObjectOrRaise<ParticleSystem>(self);
}

ParticleSystemRenderer& RendererOf(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<ParticleSystemRenderer>(self);
}

size_t ArrayLength(MonoArray* array)
{
    return array != nullptr ? size_t(mono_array_length(array)) : 0;
}
} // namespace

static ScriptingObjectPtr ParticleSystem_CUSTOM_InstanceIDToCollider(int instanceID)
{
    return instanceID != 0 ? GetScriptingWrapperForInstanceID(instanceID) : nullptr;
}

static float ParticleSystem_Get_Custom_PropStartDelay(ScriptingObjectPtr self) { return Self(self).GetStartDelay(); }
static void ParticleSystem_Set_Custom_PropStartDelay(ScriptingObjectPtr self, float value) { Self(self).SetStartDelay(value); }
static bool ParticleSystem_Get_Custom_PropIsPlaying(ScriptingObjectPtr self) { return Self(self).IsPlaying(); }
static bool ParticleSystem_Get_Custom_PropIsStopped(ScriptingObjectPtr self) { return Self(self).IsStopped(); }
static bool ParticleSystem_Get_Custom_PropIsPaused(ScriptingObjectPtr self) { return Self(self).IsPaused(); }
static bool ParticleSystem_Get_Custom_PropLoop(ScriptingObjectPtr self) { return Self(self).GetLoop(); }
static void ParticleSystem_Set_Custom_PropLoop(ScriptingObjectPtr self, unsigned char value) { Self(self).SetLoop(value != 0); }
static bool ParticleSystem_Get_Custom_PropPlayOnAwake(ScriptingObjectPtr self) { return Self(self).GetPlayOnAwake(); }
static void ParticleSystem_Set_Custom_PropPlayOnAwake(ScriptingObjectPtr self, unsigned char value) { Self(self).SetPlayOnAwake(value != 0); }
static float ParticleSystem_Get_Custom_PropTime(ScriptingObjectPtr self) { return Self(self).GetSecPosition(); }
static void ParticleSystem_Set_Custom_PropTime(ScriptingObjectPtr self, float value) { Self(self).SetSecPosition(value); }
static float ParticleSystem_Get_Custom_PropDuration(ScriptingObjectPtr self) { return Self(self).GetLengthInSec(); }
static float ParticleSystem_Get_Custom_PropPlaybackSpeed(ScriptingObjectPtr self) { return Self(self).GetPlaybackSpeed(); }
static void ParticleSystem_Set_Custom_PropPlaybackSpeed(ScriptingObjectPtr self, float value) { Self(self).SetPlaybackSpeed(value); }
static int ParticleSystem_Get_Custom_PropParticleCount(ScriptingObjectPtr self) { return int(Self(self).GetParticleCount()); }

static int ParticleSystem_Get_Custom_PropSafeCollisionEventSize(ScriptingObjectPtr self)
{
    return int(ResolveBindingObjectOrRaise<ParticleSystem>(self).GetParticles().collisionEvents.GetCollisionEventCount());
}

static bool ParticleSystem_Get_Custom_PropEnableEmission(ScriptingObjectPtr self) { return Self(self).GetEnableEmission(); }
static void ParticleSystem_Set_Custom_PropEnableEmission(ScriptingObjectPtr self, unsigned char value) { Self(self).SetEnableEmission(value != 0); }
static float ParticleSystem_Get_Custom_PropEmissionRate(ScriptingObjectPtr self) { return Self(self).GetEmissionRate(); }
static void ParticleSystem_Set_Custom_PropEmissionRate(ScriptingObjectPtr self, float value) { Self(self).SetEmissionRate(value); }
static float ParticleSystem_Get_Custom_PropStartSpeed(ScriptingObjectPtr self) { return Self(self).GetStartSpeed(); }
static void ParticleSystem_Set_Custom_PropStartSpeed(ScriptingObjectPtr self, float value) { Self(self).SetStartSpeed(value); }
static float ParticleSystem_Get_Custom_PropStartSize(ScriptingObjectPtr self) { return Self(self).GetStartSize(); }
static void ParticleSystem_Set_Custom_PropStartSize(ScriptingObjectPtr self, float value) { Self(self).SetStartSize(value); }
static void ParticleSystem_CUSTOM_INTERNAL_get_startColor(ScriptingObjectPtr self, ColorRGBAf& value) { value = Self(self).GetStartColor(); }
static void ParticleSystem_CUSTOM_INTERNAL_set_startColor(ScriptingObjectPtr self, const ColorRGBAf& value) { Self(self).SetStartColor(value); }
static float ParticleSystem_Get_Custom_PropStartRotation(ScriptingObjectPtr self) { return Self(self).GetStartRotation(); }
static void ParticleSystem_Set_Custom_PropStartRotation(ScriptingObjectPtr self, float value) { Self(self).SetStartRotation(value); }
static float ParticleSystem_Get_Custom_PropStartLifetime(ScriptingObjectPtr self) { return Self(self).GetStartLifeTime(); }
static void ParticleSystem_Set_Custom_PropStartLifetime(ScriptingObjectPtr self, float value) { Self(self).SetStartLifeTime(value); }
static float ParticleSystem_Get_Custom_PropGravityModifier(ScriptingObjectPtr self) { return Self(self).GetGravityModifier(); }
static void ParticleSystem_Set_Custom_PropGravityModifier(ScriptingObjectPtr self, float value) { Self(self).SetGravityModifier(value); }
static int ParticleSystem_Get_Custom_PropSimulationSpace(ScriptingObjectPtr self) { return Self(self).GetSimulationSpace(); }
static void ParticleSystem_Set_Custom_PropSimulationSpace(ScriptingObjectPtr self, int value) { Self(self).SetSimulationSpace(value); }
static unsigned ParticleSystem_Get_Custom_PropRandomSeed(ScriptingObjectPtr self) { return Self(self).GetRandomSeed(); }
static void ParticleSystem_Set_Custom_PropRandomSeed(ScriptingObjectPtr self, unsigned value) { Self(self).SetRandomSeed(value); }

// A size outside 0..Length (-1 among them) means the whole array.
static void ParticleSystem_CUSTOM_SetParticles(ScriptingObjectPtr self, MonoArray* particles, int size)
{
    ParticleSystem& system = Self(self);
    const size_t length = ArrayLength(particles);
    const size_t count = size >= 0 && size_t(size) <= length ? size_t(size) : length;
    system.SetParticlesExternal(count > 0 ? mono_array_addr(particles, ParticleSystemParticle, 0) : nullptr, count);
}

static int ParticleSystem_CUSTOM_GetParticles(ScriptingObjectPtr self, MonoArray* particles)
{
    ParticleSystem& system = Self(self);
    const size_t count = std::min(ArrayLength(particles), system.GetParticleCount());
    if (count > 0)
        system.GetParticlesExternal(mono_array_addr(particles, ParticleSystemParticle, 0), count);
    return int(count);
}

// The game object first, then `this`; neither waits for the jobs (the events are the last finished step's).
static int ParticleSystem_CUSTOM_GetCollisionEvents(ScriptingObjectPtr self, ScriptingObjectPtr gameObject, MonoArray* events)
{
    const Nerin::GameObject& go = ResolveBindingObjectOrRaise<Nerin::GameObject>(gameObject);
    const ParticleSystem& system = ResolveBindingObjectOrRaise<ParticleSystem>(self);
    const size_t length = ArrayLength(events);
    if (length == 0)
        return 0;
    return const_cast<ParticleSystem&>(system).GetParticles().collisionEvents.GetCollisionEvents(
        go.GetInstanceID(), mono_array_addr(events, MonoParticleCollisionEvent, 0), int32_t(std::min<size_t>(length, 0x7FFFFFFF)));
}

static void ParticleSystem_CUSTOM_Internal_Simulate(ScriptingObjectPtr self, float time, unsigned char restart)
{
    Self(self).Simulate(time, restart != 0);
}
static void ParticleSystem_CUSTOM_Internal_Play(ScriptingObjectPtr self) { Self(self).Play(true); }
static void ParticleSystem_CUSTOM_Internal_Stop(ScriptingObjectPtr self) { Self(self).Stop(); }
static void ParticleSystem_CUSTOM_Internal_Pause(ScriptingObjectPtr self) { Self(self).Pause(); }
static void ParticleSystem_CUSTOM_Internal_Clear(ScriptingObjectPtr self) { Self(self).Clear(true); }
static bool ParticleSystem_CUSTOM_Internal_IsAlive(ScriptingObjectPtr self) { return Self(self).IsAlive(); }
static void ParticleSystem_CUSTOM_INTERNAL_CALL_Emit(ScriptingObjectPtr self, int count) { Self(self).Emit(count); }

// The script's record has its remaining lifetime lowered to its start lifetime where larger.
static void ParticleSystem_CUSTOM_Internal_Emit(ScriptingObjectPtr self, ParticleSystemParticle& particle)
{
    ParticleSystem& system = Self(self);
    particle.lifetime = std::min(particle.lifetime, particle.startLifetime);
    system.EmitParticleExternal(particle);
}

static int ParticleSystemRenderer_Get_Custom_PropRenderMode(ScriptingObjectPtr self) { return RendererOf(self).GetData().renderMode; }
static void ParticleSystemRenderer_Set_Custom_PropRenderMode(ScriptingObjectPtr self, int value) { RendererOf(self).GetData().renderMode = value; }
static float ParticleSystemRenderer_Get_Custom_PropLengthScale(ScriptingObjectPtr self) { return RendererOf(self).GetData().lengthScale; }
static void ParticleSystemRenderer_Set_Custom_PropLengthScale(ScriptingObjectPtr self, float value) { RendererOf(self).GetData().lengthScale = value; }
static float ParticleSystemRenderer_Get_Custom_PropVelocityScale(ScriptingObjectPtr self) { return RendererOf(self).GetData().velocityScale; }
static void ParticleSystemRenderer_Set_Custom_PropVelocityScale(ScriptingObjectPtr self, float value) { RendererOf(self).GetData().velocityScale = value; }
static float ParticleSystemRenderer_Get_Custom_PropCameraVelocityScale(ScriptingObjectPtr self)
{
    return RendererOf(self).GetData().cameraVelocityScale;
}
static void ParticleSystemRenderer_Set_Custom_PropCameraVelocityScale(ScriptingObjectPtr self, float value)
{
    RendererOf(self).GetData().cameraVelocityScale = value;
}
static float ParticleSystemRenderer_Get_Custom_PropMaxParticleSize(ScriptingObjectPtr self) { return RendererOf(self).GetData().maxParticleSize; }
static void ParticleSystemRenderer_Set_Custom_PropMaxParticleSize(ScriptingObjectPtr self, float value)
{
    RendererOf(self).GetData().maxParticleSize = value;
}

static ScriptingObjectPtr ParticleSystemRenderer_Get_Custom_PropMesh(ScriptingObjectPtr self)
{
    Mesh* mesh = RendererOf(self).GetMeshSlot(0);
    return ObjectToScriptingObjectImpl(mesh);
}

static void ParticleSystemRenderer_Set_Custom_PropMesh(ScriptingObjectPtr self, ScriptingObjectPtr mesh)
{
    ParticleSystemRenderer& renderer = RendererOf(self);
    renderer.GetMeshSlot(0) = PPtr<Mesh>(mesh != nullptr ? GetInstanceIDFromScriptingWrapper(mesh) : 0);
    renderer.UpdateCachedMesh();
}

NERIN_BINDING_FILE(ParticleSystemBindings)
