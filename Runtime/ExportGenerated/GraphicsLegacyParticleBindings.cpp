#include "Runtime/ExportGenerated/GraphicsLegacyParticleBindings.h"

#include <algorithm>

#include "Runtime/ExportGenerated/BindingObjectResolution.h"
#include "Runtime/ExportGenerated/GraphicsBindingSupport.h"
#include "Runtime/Filters/Misc/LineRenderer.h"
#include "Runtime/Filters/Misc/TrailRenderer.h"
#include "Runtime/Particles/ParticleAnimator.h"
#include "Runtime/Particles/ParticleEmitter.h"
#include "Runtime/Particles/ParticleRenderer.h"
#include "Runtime/Math/Rect.h"

namespace
{
ParticleEmitter& Emitter(ScriptingObjectPtr self) { return ResolveBindingObjectOrRaise<ParticleEmitter>(self); }
ParticleAnimator& Animator(ScriptingObjectPtr self) { return ResolveBindingObjectOrRaise<ParticleAnimator>(self); }
ParticleRenderer& LegacyRenderer(ScriptingObjectPtr self) { return ResolveBindingObjectOrRaise<ParticleRenderer>(self); }
TrailRenderer& Trail(ScriptingObjectPtr self) { return ResolveBindingObjectOrRaise<TrailRenderer>(self); }
LineRenderer& Line(ScriptingObjectPtr self) { return ResolveBindingObjectOrRaise<LineRenderer>(self); }
float NotNegative(float value) { return std::max(0.0F, value); }
} // namespace

// ---------------------------------------------------------------------------------------------------------
// ParticleEmitter

bool ParticleEmitter_Get_Custom_PropEmit(ScriptingObjectPtr self) { return Emitter(self).IsEmitting(); }
void ParticleEmitter_Set_Custom_PropEmit(ScriptingObjectPtr self, unsigned char value) { Emitter(self).SetEmit(value != 0); }
float ParticleEmitter_Get_Custom_PropMinSize(ScriptingObjectPtr self) { return Emitter(self).m_MinSize; }
void ParticleEmitter_Set_Custom_PropMinSize(ScriptingObjectPtr self, float value) { Emitter(self).m_MinSize = NotNegative(value); }
float ParticleEmitter_Get_Custom_PropMaxSize(ScriptingObjectPtr self) { return Emitter(self).m_MaxSize; }
void ParticleEmitter_Set_Custom_PropMaxSize(ScriptingObjectPtr self, float value) { Emitter(self).m_MaxSize = NotNegative(value); }
float ParticleEmitter_Get_Custom_PropMinEnergy(ScriptingObjectPtr self) { return Emitter(self).m_MinEnergy; }
void ParticleEmitter_Set_Custom_PropMinEnergy(ScriptingObjectPtr self, float value) { Emitter(self).m_MinEnergy = NotNegative(value); }
float ParticleEmitter_Get_Custom_PropMaxEnergy(ScriptingObjectPtr self) { return Emitter(self).m_MaxEnergy; }
void ParticleEmitter_Set_Custom_PropMaxEnergy(ScriptingObjectPtr self, float value) { Emitter(self).m_MaxEnergy = NotNegative(value); }
float ParticleEmitter_Get_Custom_PropMinEmission(ScriptingObjectPtr self) { return Emitter(self).m_MinEmission; }
void ParticleEmitter_Set_Custom_PropMinEmission(ScriptingObjectPtr self, float value) { Emitter(self).m_MinEmission = NotNegative(value); }
float ParticleEmitter_Get_Custom_PropMaxEmission(ScriptingObjectPtr self) { return Emitter(self).m_MaxEmission; }
void ParticleEmitter_Set_Custom_PropMaxEmission(ScriptingObjectPtr self, float value) { Emitter(self).m_MaxEmission = NotNegative(value); }
float ParticleEmitter_Get_Custom_PropEmitterVelocityScale(ScriptingObjectPtr self) { return Emitter(self).m_EmitterVelocityScale; }
void ParticleEmitter_Set_Custom_PropEmitterVelocityScale(ScriptingObjectPtr self, float value) { Emitter(self).m_EmitterVelocityScale = value; }
void ParticleEmitter_CUSTOM_INTERNAL_get_worldVelocity(ScriptingObjectPtr self, Vector3f& value) { value = Emitter(self).m_WorldVelocity; }
void ParticleEmitter_CUSTOM_INTERNAL_set_worldVelocity(ScriptingObjectPtr self, const Vector3f& value) { Emitter(self).m_WorldVelocity = value; }
void ParticleEmitter_CUSTOM_INTERNAL_get_localVelocity(ScriptingObjectPtr self, Vector3f& value) { value = Emitter(self).m_LocalVelocity; }
void ParticleEmitter_CUSTOM_INTERNAL_set_localVelocity(ScriptingObjectPtr self, const Vector3f& value) { Emitter(self).m_LocalVelocity = value; }
void ParticleEmitter_CUSTOM_INTERNAL_get_rndVelocity(ScriptingObjectPtr self, Vector3f& value) { value = Emitter(self).m_RndVelocity; }
void ParticleEmitter_CUSTOM_INTERNAL_set_rndVelocity(ScriptingObjectPtr self, const Vector3f& value) { Emitter(self).m_RndVelocity = value; }
bool ParticleEmitter_Get_Custom_PropUseWorldSpace(ScriptingObjectPtr self) { return Emitter(self).m_UseWorldSpace; }
void ParticleEmitter_Set_Custom_PropUseWorldSpace(ScriptingObjectPtr self, unsigned char value) { Emitter(self).m_UseWorldSpace = value != 0; }
bool ParticleEmitter_Get_Custom_PropRndRotation(ScriptingObjectPtr self) { return Emitter(self).m_RndRotation; }
void ParticleEmitter_Set_Custom_PropRndRotation(ScriptingObjectPtr self, unsigned char value) { Emitter(self).m_RndRotation = value != 0; }
float ParticleEmitter_Get_Custom_PropAngularVelocity(ScriptingObjectPtr self) { return Emitter(self).m_AngularVelocity; }
void ParticleEmitter_Set_Custom_PropAngularVelocity(ScriptingObjectPtr self, float value) { Emitter(self).m_AngularVelocity = value; }
float ParticleEmitter_Get_Custom_PropRndAngularVelocity(ScriptingObjectPtr self) { return Emitter(self).m_RndAngularVelocity; }
void ParticleEmitter_Set_Custom_PropRndAngularVelocity(ScriptingObjectPtr self, float value) { Emitter(self).m_RndAngularVelocity = NotNegative(value); }

ScriptingArrayPtr ParticleEmitter_Get_Custom_PropParticles(ScriptingObjectPtr self)
{
    const ParticleEmitter& emitter = Emitter(self);
    CommonScriptingClasses* common = BindingCommonClasses();
    if (common == nullptr || common->particle == nullptr)
        return nullptr;
    const int count = emitter.GetParticleCount();
    ScriptingArrayPtr array = CreateScriptingArray(common->particle, count);
    if (array != nullptr && count > 0)
        emitter.ReadParticles(BindingArrayData<SimpleParticle>(array), 0, count);
    return array;
}

// A null array counts as empty.
void ParticleEmitter_Set_Custom_PropParticles(ScriptingObjectPtr self, ScriptingArrayPtr particles)
{
    ParticleEmitter& emitter = Emitter(self);
    emitter.WriteParticles(BindingArrayData<SimpleParticle>(particles), BindingArrayLength(particles));
}

int ParticleEmitter_Get_Custom_PropParticleCount(ScriptingObjectPtr self) { return Emitter(self).GetParticleCount(); }
void ParticleEmitter_CUSTOM_INTERNAL_CALL_ClearParticles(ScriptingObjectPtr self) { Emitter(self).ClearParticles(); }

void ParticleEmitter_CUSTOM_Emit2(ScriptingObjectPtr self, int count)
{
    ParticleEmitter& emitter = Emitter(self);
    emitter.ResetEmitterPos();
    emitter.Emit(uint32_t(count), 0.0F);
}

void ParticleEmitter_CUSTOM_Emit3(ScriptingObjectPtr self, const MonoInternalEmitParticleArguments& args)
{
    Emitter(self).Emit(args.position, args.velocity, args.size, args.energy, LegacyParticleColor(args.color), args.rotation, args.angularVelocity);
}

void ParticleEmitter_CUSTOM_Simulate(ScriptingObjectPtr self, float deltaTime) { Emitter(self).UpdateParticleSystem(deltaTime); }
bool ParticleEmitter_Get_Custom_PropEnabled(ScriptingObjectPtr self) { return Emitter(self).GetEnabled(); }
void ParticleEmitter_Set_Custom_PropEnabled(ScriptingObjectPtr self, unsigned char value) { Emitter(self).SetEnabled(value != 0); }

// ---------------------------------------------------------------------------------------------------------
// ParticleAnimator

bool ParticleAnimator_Get_Custom_PropDoesAnimateColor(ScriptingObjectPtr self) { return Animator(self).m_DoesAnimateColor; }
void ParticleAnimator_Set_Custom_PropDoesAnimateColor(ScriptingObjectPtr self, unsigned char value) { Animator(self).m_DoesAnimateColor = value != 0; }
void ParticleAnimator_CUSTOM_INTERNAL_get_worldRotationAxis(ScriptingObjectPtr self, Vector3f& value) { value = Animator(self).m_WorldRotationAxis; }
void ParticleAnimator_CUSTOM_INTERNAL_set_worldRotationAxis(ScriptingObjectPtr self, const Vector3f& value) { Animator(self).m_WorldRotationAxis = value; }
void ParticleAnimator_CUSTOM_INTERNAL_get_localRotationAxis(ScriptingObjectPtr self, Vector3f& value) { value = Animator(self).m_LocalRotationAxis; }
void ParticleAnimator_CUSTOM_INTERNAL_set_localRotationAxis(ScriptingObjectPtr self, const Vector3f& value) { Animator(self).m_LocalRotationAxis = value; }
float ParticleAnimator_Get_Custom_PropSizeGrow(ScriptingObjectPtr self) { return Animator(self).m_SizeGrow; }
void ParticleAnimator_Set_Custom_PropSizeGrow(ScriptingObjectPtr self, float value) { Animator(self).m_SizeGrow = value; }
void ParticleAnimator_CUSTOM_INTERNAL_get_rndForce(ScriptingObjectPtr self, Vector3f& value) { value = Animator(self).m_RndForce; }
void ParticleAnimator_CUSTOM_INTERNAL_set_rndForce(ScriptingObjectPtr self, const Vector3f& value) { Animator(self).m_RndForce = value; }
void ParticleAnimator_CUSTOM_INTERNAL_get_force(ScriptingObjectPtr self, Vector3f& value) { value = Animator(self).m_Force; }
void ParticleAnimator_CUSTOM_INTERNAL_set_force(ScriptingObjectPtr self, const Vector3f& value) { Animator(self).m_Force = value; }
float ParticleAnimator_Get_Custom_PropDamping(ScriptingObjectPtr self) { return Animator(self).m_Damping; }
void ParticleAnimator_Set_Custom_PropDamping(ScriptingObjectPtr self, float value) { Animator(self).m_Damping = value; }
bool ParticleAnimator_Get_Custom_PropAutodestruct(ScriptingObjectPtr self) { return Animator(self).GetAutodestruct(); }
void ParticleAnimator_Set_Custom_PropAutodestruct(ScriptingObjectPtr self, unsigned char value) { Animator(self).SetAutodestruct(value != 0); }

ScriptingArrayPtr ParticleAnimator_Get_Custom_PropColorAnimation(ScriptingObjectPtr self)
{
    ColorRGBAf colors[ParticleAnimator::kColorKeys];
    Animator(self).GetColorAnimation(colors);
    CommonScriptingClasses* common = BindingCommonClasses();
    return common != nullptr ? CreateBindingValueArray(common->color, ParticleAnimator::kColorKeys, colors) : nullptr;
}

// The array is checked before `this` is resolved.
void ParticleAnimator_Set_Custom_PropColorAnimation(ScriptingObjectPtr self, ScriptingArrayPtr colors)
{
    if (colors == nullptr)
        RaiseNullException("(null)");
    if (BindingArrayLength(colors) != ParticleAnimator::kColorKeys)
        RaiseMonoException(" Array needs to contain exactly 5 Colors for colorAnimation.");
    Animator(self).SetColorAnimation(BindingArrayData<ColorRGBAf>(colors));
}

// ---------------------------------------------------------------------------------------------------------
// TrailRenderer

float TrailRenderer_Get_Custom_PropTime(ScriptingObjectPtr self) { return Trail(self).GetTime(); }
void TrailRenderer_Set_Custom_PropTime(ScriptingObjectPtr self, float value) { Trail(self).SetTime(value); }
float TrailRenderer_Get_Custom_PropStartWidth(ScriptingObjectPtr self) { return Trail(self).GetStartWidth(); }
void TrailRenderer_Set_Custom_PropStartWidth(ScriptingObjectPtr self, float value) { Trail(self).SetStartWidth(value); }
float TrailRenderer_Get_Custom_PropEndWidth(ScriptingObjectPtr self) { return Trail(self).GetEndWidth(); }
void TrailRenderer_Set_Custom_PropEndWidth(ScriptingObjectPtr self, float value) { Trail(self).SetEndWidth(value); }
bool TrailRenderer_Get_Custom_PropAutodestruct(ScriptingObjectPtr self) { return Trail(self).GetAutodestruct(); }
void TrailRenderer_Set_Custom_PropAutodestruct(ScriptingObjectPtr self, unsigned char value) { Trail(self).SetAutodestruct(value != 0); }

// ---------------------------------------------------------------------------------------------------------
// ParticleRenderer

int ParticleRenderer_Get_Custom_PropParticleRenderMode(ScriptingObjectPtr self) { return LegacyRenderer(self).m_StretchParticles; }
void ParticleRenderer_Set_Custom_PropParticleRenderMode(ScriptingObjectPtr self, int value) { LegacyRenderer(self).m_StretchParticles = value; }
float ParticleRenderer_Get_Custom_PropLengthScale(ScriptingObjectPtr self) { return LegacyRenderer(self).m_LengthScale; }
void ParticleRenderer_Set_Custom_PropLengthScale(ScriptingObjectPtr self, float value) { LegacyRenderer(self).m_LengthScale = value; }
float ParticleRenderer_Get_Custom_PropVelocityScale(ScriptingObjectPtr self) { return LegacyRenderer(self).m_VelocityScale; }
void ParticleRenderer_Set_Custom_PropVelocityScale(ScriptingObjectPtr self, float value) { LegacyRenderer(self).m_VelocityScale = value; }
float ParticleRenderer_Get_Custom_PropCameraVelocityScale(ScriptingObjectPtr self) { return LegacyRenderer(self).m_CameraVelocityScale; }
void ParticleRenderer_Set_Custom_PropCameraVelocityScale(ScriptingObjectPtr self, float value) { LegacyRenderer(self).m_CameraVelocityScale = value; }
float ParticleRenderer_Get_Custom_PropMaxParticleSize(ScriptingObjectPtr self) { return LegacyRenderer(self).m_MaxParticleSize; }
void ParticleRenderer_Set_Custom_PropMaxParticleSize(ScriptingObjectPtr self, float value) { LegacyRenderer(self).m_MaxParticleSize = value; }
int ParticleRenderer_Get_Custom_PropUvAnimationXTile(ScriptingObjectPtr self) { return LegacyRenderer(self).GetUVAnimation().xTile; }
void ParticleRenderer_Set_Custom_PropUvAnimationXTile(ScriptingObjectPtr self, int value) { LegacyRenderer(self).SetUVAnimationXTile(value); }
int ParticleRenderer_Get_Custom_PropUvAnimationYTile(ScriptingObjectPtr self) { return LegacyRenderer(self).GetUVAnimation().yTile; }
void ParticleRenderer_Set_Custom_PropUvAnimationYTile(ScriptingObjectPtr self, int value) { LegacyRenderer(self).SetUVAnimationYTile(value); }
float ParticleRenderer_Get_Custom_PropUvAnimationCycles(ScriptingObjectPtr self) { return LegacyRenderer(self).GetUVAnimation().cycles; }
void ParticleRenderer_Set_Custom_PropUvAnimationCycles(ScriptingObjectPtr self, float value) { LegacyRenderer(self).SetUVAnimationCycles(value); }

ScriptingArrayPtr ParticleRenderer_Get_Custom_PropUvTiles(ScriptingObjectPtr self)
{
    const ParticleRenderer::FrameArray& frames = LegacyRenderer(self).GetUVFrames();
    CommonScriptingClasses* common = BindingCommonClasses();
    return common != nullptr ? CreateBindingValueArray(common->rect, int(frames.size()), frames.data()) : nullptr;
}

// The array is checked before `this` is resolved; the renderer keeps its own copy.
void ParticleRenderer_Set_Custom_PropUvTiles(ScriptingObjectPtr self, ScriptingArrayPtr frames)
{
    if (frames == nullptr)
        RaiseNullException("(null)");
    LegacyRenderer(self).SetUVFrames(BindingArrayData<Rectf>(frames), BindingArrayLength(frames));
}

// ---------------------------------------------------------------------------------------------------------
// LineRenderer

void LineRenderer_CUSTOM_INTERNAL_CALL_SetWidth(ScriptingObjectPtr self, float start, float end) { Line(self).SetWidth(start, end); }
void LineRenderer_CUSTOM_INTERNAL_CALL_SetColors(ScriptingObjectPtr self, const ColorRGBAf& start, const ColorRGBAf& end) { Line(self).SetColors(start, end); }
void LineRenderer_CUSTOM_INTERNAL_CALL_SetVertexCount(ScriptingObjectPtr self, int count) { Line(self).SetVertexCount(count); }
void LineRenderer_CUSTOM_INTERNAL_CALL_SetPosition(ScriptingObjectPtr self, int index, const Vector3f& position) { Line(self).SetPosition(index, position); }
bool LineRenderer_Get_Custom_PropUseWorldSpace(ScriptingObjectPtr self) { return Line(self).GetUseWorldSpace(); }
void LineRenderer_Set_Custom_PropUseWorldSpace(ScriptingObjectPtr self, unsigned char value) { Line(self).SetUseWorldSpace(value != 0); }
