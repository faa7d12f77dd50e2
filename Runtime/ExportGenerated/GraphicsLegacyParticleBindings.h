#pragma once
// The older particle components (ParticleEmitter, ParticleAnimator, ParticleRenderer) and the trail and
// line renderers: entries of the Graphics binding file, defined in GraphicsLegacyParticleBindings.cpp.
// Most members read or write one setting directly; a few setters clamp, and the particle, colour-key and
// frame arrays are checked before `this` is resolved. Every member resolves `this` (a null or dead
// wrapper raises).

#include <cstdint>

#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Scripting/ScriptingTypes.h"

// The record of "Emit3" (56 bytes): rotation and angular velocity in degrees.
struct MonoInternalEmitParticleArguments
{
    Vector3f position;
    Vector3f velocity;
    float size;
    float energy;
    ColorRGBAf color;
    float rotation;
    float angularVelocity;
};
static_assert(sizeof(MonoInternalEmitParticleArguments) == 56, "the emission record is 56 bytes");

#define NERIN_LEGACY_FLOAT_PROPERTY(Class, Prop)                        \
    float Class##_Get_Custom_Prop##Prop(ScriptingObjectPtr self);       \
    void Class##_Set_Custom_Prop##Prop(ScriptingObjectPtr self, float value);
#define NERIN_LEGACY_BOOL_PROPERTY(Class, Prop)                         \
    bool Class##_Get_Custom_Prop##Prop(ScriptingObjectPtr self);        \
    void Class##_Set_Custom_Prop##Prop(ScriptingObjectPtr self, unsigned char value);
#define NERIN_LEGACY_INT_PROPERTY(Class, Prop)                          \
    int Class##_Get_Custom_Prop##Prop(ScriptingObjectPtr self);         \
    void Class##_Set_Custom_Prop##Prop(ScriptingObjectPtr self, int value);
#define NERIN_LEGACY_VECTOR_PROPERTY(Class, Prop)                                          \
    void Class##_CUSTOM_INTERNAL_get_##Prop(ScriptingObjectPtr self, Vector3f& value);     \
    void Class##_CUSTOM_INTERNAL_set_##Prop(ScriptingObjectPtr self, const Vector3f& value);

NERIN_LEGACY_BOOL_PROPERTY(ParticleEmitter, Emit)
NERIN_LEGACY_FLOAT_PROPERTY(ParticleEmitter, MinSize)
NERIN_LEGACY_FLOAT_PROPERTY(ParticleEmitter, MaxSize)
NERIN_LEGACY_FLOAT_PROPERTY(ParticleEmitter, MinEnergy)
NERIN_LEGACY_FLOAT_PROPERTY(ParticleEmitter, MaxEnergy)
NERIN_LEGACY_FLOAT_PROPERTY(ParticleEmitter, MinEmission)
NERIN_LEGACY_FLOAT_PROPERTY(ParticleEmitter, MaxEmission)
NERIN_LEGACY_FLOAT_PROPERTY(ParticleEmitter, EmitterVelocityScale)
NERIN_LEGACY_VECTOR_PROPERTY(ParticleEmitter, worldVelocity)
NERIN_LEGACY_VECTOR_PROPERTY(ParticleEmitter, localVelocity)
NERIN_LEGACY_VECTOR_PROPERTY(ParticleEmitter, rndVelocity)
NERIN_LEGACY_BOOL_PROPERTY(ParticleEmitter, UseWorldSpace)
NERIN_LEGACY_BOOL_PROPERTY(ParticleEmitter, RndRotation)
NERIN_LEGACY_FLOAT_PROPERTY(ParticleEmitter, AngularVelocity)
NERIN_LEGACY_FLOAT_PROPERTY(ParticleEmitter, RndAngularVelocity)
ScriptingArrayPtr ParticleEmitter_Get_Custom_PropParticles(ScriptingObjectPtr self);
void ParticleEmitter_Set_Custom_PropParticles(ScriptingObjectPtr self, ScriptingArrayPtr particles);
int ParticleEmitter_Get_Custom_PropParticleCount(ScriptingObjectPtr self);
void ParticleEmitter_CUSTOM_INTERNAL_CALL_ClearParticles(ScriptingObjectPtr self);
void ParticleEmitter_CUSTOM_Emit2(ScriptingObjectPtr self, int count);
void ParticleEmitter_CUSTOM_Emit3(ScriptingObjectPtr self, const MonoInternalEmitParticleArguments& args);
void ParticleEmitter_CUSTOM_Simulate(ScriptingObjectPtr self, float deltaTime);
NERIN_LEGACY_BOOL_PROPERTY(ParticleEmitter, Enabled)

NERIN_LEGACY_BOOL_PROPERTY(ParticleAnimator, DoesAnimateColor)
NERIN_LEGACY_VECTOR_PROPERTY(ParticleAnimator, worldRotationAxis)
NERIN_LEGACY_VECTOR_PROPERTY(ParticleAnimator, localRotationAxis)
NERIN_LEGACY_FLOAT_PROPERTY(ParticleAnimator, SizeGrow)
NERIN_LEGACY_VECTOR_PROPERTY(ParticleAnimator, rndForce)
NERIN_LEGACY_VECTOR_PROPERTY(ParticleAnimator, force)
NERIN_LEGACY_FLOAT_PROPERTY(ParticleAnimator, Damping)
NERIN_LEGACY_BOOL_PROPERTY(ParticleAnimator, Autodestruct)
ScriptingArrayPtr ParticleAnimator_Get_Custom_PropColorAnimation(ScriptingObjectPtr self);
void ParticleAnimator_Set_Custom_PropColorAnimation(ScriptingObjectPtr self, ScriptingArrayPtr colors);

NERIN_LEGACY_FLOAT_PROPERTY(TrailRenderer, Time)
NERIN_LEGACY_FLOAT_PROPERTY(TrailRenderer, StartWidth)
NERIN_LEGACY_FLOAT_PROPERTY(TrailRenderer, EndWidth)
NERIN_LEGACY_BOOL_PROPERTY(TrailRenderer, Autodestruct)

NERIN_LEGACY_INT_PROPERTY(ParticleRenderer, ParticleRenderMode)
NERIN_LEGACY_FLOAT_PROPERTY(ParticleRenderer, LengthScale)
NERIN_LEGACY_FLOAT_PROPERTY(ParticleRenderer, VelocityScale)
NERIN_LEGACY_FLOAT_PROPERTY(ParticleRenderer, CameraVelocityScale)
NERIN_LEGACY_FLOAT_PROPERTY(ParticleRenderer, MaxParticleSize)
NERIN_LEGACY_INT_PROPERTY(ParticleRenderer, UvAnimationXTile)
NERIN_LEGACY_INT_PROPERTY(ParticleRenderer, UvAnimationYTile)
NERIN_LEGACY_FLOAT_PROPERTY(ParticleRenderer, UvAnimationCycles)
ScriptingArrayPtr ParticleRenderer_Get_Custom_PropUvTiles(ScriptingObjectPtr self);
void ParticleRenderer_Set_Custom_PropUvTiles(ScriptingObjectPtr self, ScriptingArrayPtr frames);

void LineRenderer_CUSTOM_INTERNAL_CALL_SetWidth(ScriptingObjectPtr self, float start, float end);
void LineRenderer_CUSTOM_INTERNAL_CALL_SetColors(ScriptingObjectPtr self, const ColorRGBAf& start, const ColorRGBAf& end);
void LineRenderer_CUSTOM_INTERNAL_CALL_SetVertexCount(ScriptingObjectPtr self, int count);
void LineRenderer_CUSTOM_INTERNAL_CALL_SetPosition(ScriptingObjectPtr self, int index, const Vector3f& position);
NERIN_LEGACY_BOOL_PROPERTY(LineRenderer, UseWorldSpace)

#undef NERIN_LEGACY_FLOAT_PROPERTY
#undef NERIN_LEGACY_BOOL_PROPERTY
#undef NERIN_LEGACY_INT_PROPERTY
#undef NERIN_LEGACY_VECTOR_PROPERTY
