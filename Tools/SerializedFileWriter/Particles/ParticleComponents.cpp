#include "Tools/SerializedFileWriter/Particles/ParticleComponents.h"

// The components a description's particle lines describe: the particle system with its modules and its
// renderer, made with each game object, and the references between them (sub-emitters, collision planes,
// meshes), set once every game object is made.

#include <map>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Filters/Misc/MeshFilter.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Particles/ParticleSystemModules.h"
#include "Runtime/Particles/ParticleSystemRenderer.h"
#include "Runtime/Shaders/Material.h"
#include "Tools/SerializedFileWriter/Particles/ParticleDescription.h"
#include "Tools/SerializedFileWriter/Scene/SceneKeywords.h"
#include "Tools/SerializedFileWriter/FileFormat/SerializedFileWriter.h"

namespace
{
// ---- Values into the components' curves and gradients.

// The keys of one side as a line through them (one key: a flat line), each value times scale.
void SetLineKeys(AnimationCurve& curve, const std::vector<SceneParticleCurve::Key>& keys, float scale)
{
    std::vector<Keyframe> frames;
    if (keys.size() == 1)
    {
        frames = {Keyframe(0.0F, keys[0].value * scale), Keyframe(1.0F, keys[0].value * scale)};
    }
    else
    {
        for (const SceneParticleCurve::Key& key : keys)
            frames.emplace_back(key.time, key.value * scale);
        for (size_t i = 0; i + 1 < frames.size(); ++i)
        {
            const float slope = (frames[i + 1].value - frames[i].value) / (frames[i + 1].time - frames[i].time);
            frames[i].outSlope = frames[i + 1].inSlope = slope;
        }
        frames.front().inSlope = frames.front().outSlope;
        frames.back().outSlope = frames.back().inSlope;
    }
    curve.Assign(frames.data(), frames.data() + frames.size());
}

// A constant is the curve's scalar; otherwise the scalar is the largest size of a value and the keys
// are the values over it, so that what reads the scalar alone (a sub-emitter's start lifetime, the
// scripts' start values) reads the curve's largest value.
void SetParticleCurve(MinMaxCurve& curve, const SceneParticleCurve& value)
{
    if (value.IsConstant())
    {
        curve.scalar = value.max[0].value;
        curve.minMaxState = kMMCScalar;
    }
    else
    {
        float largest = 0.0F;
        for (const std::vector<SceneParticleCurve::Key>* side : {&value.max, &value.min})
            for (const SceneParticleCurve::Key& key : *side)
                largest = std::max(largest, std::fabs(key.value));
        curve.scalar = largest > 0.0F ? largest : 1.0F;
        SetLineKeys(curve.GetMaxCurve(), value.max, 1.0F / curve.scalar);
        if (value.random)
            SetLineKeys(curve.GetMinCurve(), value.min, 1.0F / curve.scalar);
        curve.minMaxState = !value.random ? kMMCCurve : value.max.size() == 1 && value.min.size() == 1 ? kMMCTwoConstants : kMMCTwoCurves;
    }
    curve.hasOptimizedCurves = BuildCurves(curve.polyCurves, curve.animationCurves, curve.scalar, curve.minMaxState);
}

void SetGradientKeys(GradientNEW& gradient, const std::vector<SceneParticleGradient::Key>& keys)
{
    std::vector<GradientNEW::ColorKey> colors;
    std::vector<GradientNEW::AlphaKey> alphas;
    for (const SceneParticleGradient::Key& key : keys)
    {
        colors.emplace_back(ColorRGBAf(key.rgba[0], key.rgba[1], key.rgba[2], 1.0F), key.time);
        alphas.emplace_back(key.rgba[3], key.time);
    }
    gradient.SetKeys(colors.data(), unsigned(colors.size()), alphas.data(), unsigned(alphas.size()));
}

ColorRGBA32 GradientKeyColor(const SceneParticleGradient::Key& key)
{
    return ColorRGBA32(ColorRGBAf(key.rgba[0], key.rgba[1], key.rgba[2], key.rgba[3]));
}

void SetParticleGradient(MinMaxGradient& gradient, const SceneParticleGradient& value)
{
    const bool constants = value.max.size() == 1 && (!value.random || value.min.size() == 1);
    if (constants)
    {
        gradient.maxColor = GradientKeyColor(value.max[0]);
        if (value.random)
            gradient.minColor = GradientKeyColor(value.min[0]);
        gradient.minMaxState = value.random ? kMMGRandomBetweenTwoColors : kMMGColor;
        return;
    }
    SetGradientKeys(gradient.maxGradient, value.max);
    if (value.random)
        SetGradientKeys(gradient.minGradient, value.min);
    gradient.minMaxState = value.random ? kMMGRandomBetweenTwoGradients : kMMGGradient;
}

// ---- The components.

void SetAxisCurves(MinMaxCurve& x, MinMaxCurve& y, MinMaxCurve& z, const std::vector<SceneParticleCurve>& v)
{
    SetParticleCurve(x, v[0]);
    SetParticleCurve(y, v[1]);
    SetParticleCurve(z, v[2]);
}

void AddParticleModule(ParticleSystem& system, const SceneParticleModuleDescription& m)
{
    const std::vector<SceneParticleCurve>& v = m.values;
    const std::string& name = m.module;
    if (name == "velocity")
    {
        VelocityModule& module = system.GetVelocityModule();
        module.SetEnabled(true);
        SetAxisCurves(module.x, module.y, module.z, v);
        module.inWorldSpace = m.inWorldSpace;
    }
    else if (name == "force")
    {
        ForceModule& module = system.GetForceModule();
        module.SetEnabled(true);
        SetAxisCurves(module.x, module.y, module.z, v);
        module.inWorldSpace = m.inWorldSpace;
        module.randomizePerFrame = m.randomizePerFrame;
    }
    else if (name == "limit" || name == "limitaxes")
    {
        ClampVelocityModule& limit = system.GetClampVelocityModule();
        limit.SetEnabled(true);
        limit.separateAxis = name == "limitaxes";
        if (limit.separateAxis)
            SetAxisCurves(limit.x, limit.y, limit.z, v);
        else
            SetParticleCurve(limit.magnitude, v[0]);
        limit.inWorldSpace = m.inWorldSpace;
        limit.dampen = v.back().max[0].value;
    }
    else if (name == "rotation")
    {
        system.GetRotationModule().SetEnabled(true);
        SetParticleCurve(system.GetRotationModule().curve, v[0]);
    }
    else if (name == "rotationbyspeed")
    {
        system.GetRotationBySpeedModule().SetEnabled(true);
        SetParticleCurve(system.GetRotationBySpeedModule().curve, v[0]);
        system.GetRotationBySpeedModule().range = Vector2f(v[1].max[0].value, v[2].max[0].value);
    }
    else if (name == "size")
    {
        system.GetSizeModule().SetEnabled(true);
        SetParticleCurve(system.GetSizeModule().curve, v[0]);
    }
    else if (name == "sizebyspeed")
    {
        system.GetSizeBySpeedModule().SetEnabled(true);
        SetParticleCurve(system.GetSizeBySpeedModule().curve, v[0]);
        system.GetSizeBySpeedModule().range = Vector2f(v[1].max[0].value, v[2].max[0].value);
    }
    else if (name == "color")
    {
        system.GetColorModule().SetEnabled(true);
        SetParticleGradient(system.GetColorModule().gradient, m.gradient);
    }
    else if (name == "colorbyspeed")
    {
        system.GetColorBySpeedModule().SetEnabled(true);
        SetParticleGradient(system.GetColorBySpeedModule().gradient, m.gradient);
        system.GetColorBySpeedModule().range = Vector2f(v[0].max[0].value, v[1].max[0].value);
    }
    else if (name == "wind")
    {
        system.GetExternalForcesModule().SetEnabled(true);
        system.GetExternalForcesModule().multiplier = v[0].max[0].value;
    }
}

// The particle systems made for a description, by game object, with their descriptions, for the
// references set once every game object is made.
struct ParticleSystemsMade
{
    std::map<std::string, ParticleSystem*> systems;
    std::vector<std::pair<ParticleSystem*, const SceneObjectDescription*>> made;
};

}

bool WriteParticleSystem(SceneWriteContext& context, const SceneObjectDescription& object, Nerin::GameObject& go, std::string& error)
{
    const SceneParticleSystemDescription& description = object.Part<SceneParticleSystemDescription>();
    if (!description.hasParticleSystem)
        return true;
    ParticleSystem* system = static_cast<ParticleSystem*>(AddSceneComponent(go, ClassID(ParticleSystem), error));
    if (system == nullptr)
        return false;
    ParticleSystemReadOnlyState& ro = system->GetReadOnlyState();
    ro.lengthInSec = description.duration;
    ro.startDelay = description.delay;
    ro.speed = description.speed;
    ro.randomSeed = uint32_t(description.seed);
    ro.looping = description.loop;
    ro.prewarm = description.prewarm;
    ro.playOnAwake = description.playOnAwake;
    ro.useLocalSpace = !description.world;
    InitialModule& initial = system->GetInitialModule();
    SetParticleCurve(initial.GetLifeTimeCurve(), description.lifetime);
    SetParticleCurve(initial.GetSpeedCurve(), description.startSpeed);
    SetParticleCurve(initial.GetSizeCurve(), description.startSize);
    SetParticleCurve(initial.GetRotationCurve(), description.startRotation);
    SetParticleGradient(initial.GetColor(), description.startColor);
    initial.SetGravityModifier(description.gravity);
    initial.SetInheritVelocity(description.inheritVelocity);
    initial.SetMaxNumParticles(description.maxParticles);

    const SceneParticleShapeDescription& shapeDescription = description.shape;
    ShapeModule& shape = system->GetShapeModule();
    shape.SetEnabled(shapeDescription.type >= 0);
    if (shapeDescription.type >= 0)
        shape.type = shapeDescription.type;
    shape.radius = shapeDescription.radius;
    shape.angle = shapeDescription.angle;
    shape.length = shapeDescription.length;
    shape.boxX = shapeDescription.box[0];
    shape.boxY = shapeDescription.box[1];
    shape.boxZ = shapeDescription.box[2];
    shape.placementMode = shapeDescription.placement;
    shape.randomDirection = shapeDescription.randomDirection;

    ParticleSystemEmissionData& emission = system->GetEmissionModule().GetEmissionData();
    emission.type = description.emitByDistance ? 1 : 0;
    SetParticleCurve(emission.rate, description.rate);
    if (!description.bursts.empty())
        emission.burstCount = uint8_t(description.bursts.size());
    for (size_t i = 0; i < description.bursts.size(); ++i)
    {
        emission.burstTime[i] = description.bursts[i].first;
        emission.burstParticleCount[i] = uint16_t(description.bursts[i].second);
    }
    system->GetSubModule().SetEnabled(!description.subEmitters.empty());
    for (const SceneParticleModuleDescription& module : description.modules)
        AddParticleModule(*system, module);

    const SceneParticleCollisionDescription& collisionDescription = description.collision;
    CollisionModule& collision = system->GetCollisionModule();
    collision.SetEnabled(collisionDescription.enabled);
    collision.type = collisionDescription.type;
    collision.dampen = collisionDescription.dampen;
    collision.bounce = collisionDescription.bounce;
    collision.energyLossOnCollision = collisionDescription.lifetimeLoss;
    collision.minKillSpeed = collisionDescription.minKillSpeed;
    collision.particleRadius = collisionDescription.radius;
    collision.collidesWith.m_Bits = collisionDescription.layers;
    collision.quality = collisionDescription.quality;
    collision.voxelSize = collisionDescription.voxelSize;
    collision.collisionMessages = collisionDescription.messages;

    const SceneParticleSheetDescription& sheetDescription = description.sheet;
    UVModule& sheet = system->GetUVModule();
    sheet.SetEnabled(sheetDescription.enabled);
    if (sheetDescription.enabled)
    {
        SetParticleCurve(sheet.frameOverTime, sheetDescription.frames);
        sheet.tilesX = sheetDescription.tilesX;
        sheet.tilesY = sheetDescription.tilesY;
        sheet.animationType = sheetDescription.animationType;
        sheet.rowIndex = sheetDescription.rowIndex;
        sheet.cycles = sheetDescription.cycles;
        sheet.randomRow = sheetDescription.randomRow;
    }

    // The system's own awakening gave it a renderer.
    ParticleSystemRenderer* renderer = go.QueryComponent<ParticleSystemRenderer>();
    if (renderer == nullptr && (renderer = static_cast<ParticleSystemRenderer*>(AddSceneComponent(go, ClassID(ParticleSystemRenderer), error))) == nullptr)
        return false;
    ParticleSystemRendererData& drawing = renderer->GetData();
    drawing.renderMode = description.renderMode;
    drawing.sortMode = description.sortMode;
    drawing.lengthScale = description.lengthScale;
    drawing.velocityScale = description.velocityScale;
    drawing.cameraVelocityScale = description.cameraVelocityScale;
    drawing.maxParticleSize = description.maxParticleSize;
    drawing.sortingFudge = description.sortingFudge;
    drawing.normalDirection = description.normalDirection;
    if (!description.material.empty())
    {
        const SceneMaterialIDs& materials = context.assetIDs["material"];
        const SceneMaterialIDs::const_iterator found = materials.find(description.material);
        if (found == materials.end())
            return error = "the material \"" + description.material + "\" of \"" + object.name + "\" has not been made", false;
        renderer->SetMaterialCount(1);
        renderer->SetMaterial(PPtr<Nerin::Material>(found->second), 0);
    }
    if (!AddToSceneFile(context.file, *system, "the particle system of \"" + object.name + "\"", error) ||
        !AddToSceneFile(context.file, *renderer, "the particle system renderer of \"" + object.name + "\"", error))
        return false;
    ParticleSystemsMade& made = context.state.Get<ParticleSystemsMade>();
    made.systems.emplace(object.name, system);
    made.made.emplace_back(system, &object);
    return true;
}

namespace
{
// ---- References, once every game object is made.

bool FindMeshOf(SceneWriteContext& context, const std::string& name, const std::string& owner, PPtr<Mesh>& out, std::string& error)
{
    Nerin::GameObject* go = FindDescribedGameObject(context.DescriptionSceneObjects(), name);
    MeshFilter* filter = go == nullptr ? nullptr : go->QueryComponent<MeshFilter>();
    if (filter == nullptr || filter->GetSharedMesh().GetInstanceID() == 0)
        return error = "the mesh object \"" + name + "\" of \"" + owner + "\" has no mesh filter with a mesh", false;
    out = filter->GetSharedMesh();
    return true;
}
}

bool WriteParticleReferences(SceneWriteContext& context, std::string& error)
{
    ParticleSystemsMade& made = context.state.Get<ParticleSystemsMade>();
    for (const auto& [system, object] : made.made)
    {
        const SceneParticleSystemDescription& description = object->Part<SceneParticleSystemDescription>();
        SubModule& sub = system->GetSubModule();
        int used[kParticleSystemNumSubTypes] = {0, 0, 0};
        for (const auto& [kind, name] : description.subEmitters)
        {
            const std::map<std::string, ParticleSystem*>::const_iterator found = made.systems.find(name);
            if (found == made.systems.end())
                return error = "the sub-emitter \"" + name + "\" of \"" + object->name + "\" has no particle system", false;
            PPtr<ParticleSystem>* slots = kind == 0 ? sub.subEmitterBirth : kind == 1 ? sub.subEmitterCollision : sub.subEmitterDeath;
            slots[used[kind]++] = found->second;
        }
        CollisionModule& collision = system->GetCollisionModule();
        for (size_t i = 0; i < description.collision.planes.size(); ++i)
            collision.planes[i] = context.transforms[description.collision.planes[i]];
        if (!description.shape.mesh.empty() && !FindMeshOf(context, description.shape.mesh, object->name, system->GetShapeModule().mesh, error))
            return false;
        ParticleSystemRenderer* renderer = system->QueryComponent<ParticleSystemRenderer>();
        for (size_t i = 0; i < description.meshes.size(); ++i)
            if (!FindMeshOf(context, description.meshes[i], object->name, renderer->GetMeshSlot(int(i)), error))
                return false;
    }
    return true;
}
