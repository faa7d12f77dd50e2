#include "Tools/SerializedFileWriter/ParticleDescription.h"

#include <cmath>
#include <cstdlib>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Particles/ParticleSystemModules.h"
#include "Runtime/Particles/ParticleSystemRenderer.h"
#include "Runtime/Shaders/Material.h"
#include "Tools/SerializedFileWriter/DescriptionWords.h"
#include "Tools/SerializedFileWriter/SceneKeywords.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

namespace
{
    bool ReadParticleInt(std::istringstream& words, double low, double high, int& out)
    {
        float value = 0.0F;
        if (!ReadDescriptionNumber(words, value) || value != std::floor(value) || value < low || value > high)
            return false;
        out = int(value);
        return true;
    }

    bool ParticleWordsEnd(std::istringstream& words)
    {
        std::string more;
        return !(words >> more);
    }

    void SetScalar(MinMaxCurve& curve, float value)
    {
        curve.scalar = value;
        curve.minMaxState = kMMCScalar;
    }

    // A module value: "<number>" or "<start>:<end>".
    bool ReadParticleValue(std::istringstream& words, bool constantOnly, SceneParticleValue& out)
    {
        std::string text;
        if (!(words >> text))
            return false;
        const size_t colon = text.find(':');
        if (colon == std::string::npos)
        {
            out.overLife = false;
            return ParseDescriptionNumber(text, out.start);
        }
        out.overLife = true;
        return !constantOnly && ParseDescriptionNumber(text.substr(0, colon), out.start) &&
               ParseDescriptionNumber(text.substr(colon + 1), out.end);
    }

    // The module's values: how many, and which of them (bit i for value i) must be constants.
    struct ParticleModuleWords
    {
        const char* name;
        int count;
        unsigned constants;
        const char* usage;
    };
    const ParticleModuleWords kParticleModules[] = {
        {"velocity", 3, 0, "velocity <x> <y> <z>"},
        {"force", 3, 0, "force <x> <y> <z>"},
        {"limit", 2, 2, "limit <speed> <dampen>"},
        {"limitaxes", 4, 8, "limitaxes <x> <y> <z> <dampen>"},
        {"rotation", 1, 0, "rotation <speed>"},
        {"rotationbyspeed", 3, 6, "rotationbyspeed <speed> <low> <high>"},
        {"sizebyspeed", 3, 6, "sizebyspeed <size> <low> <high>"},
        {"wind", 1, 1, "wind <multiplier>"},
    };

    // The module a line names; limit and limitaxes are the one limit module.
    std::string ParticleModuleOf(const std::string& name)
    {
        return name == "limitaxes" ? "limit" : name;
    }

    void SetParticleCurve(MinMaxCurve& curve, const SceneParticleValue& value)
    {
        if (!value.overLife)
        {
            SetScalar(curve, value.start);
            return;
        }
        Keyframe keys[2] = {Keyframe(0.0F, value.start), Keyframe(1.0F, value.end)};
        keys[0].outSlope = keys[1].inSlope = value.end - value.start;
        curve.GetMaxCurve().Assign(keys, keys + 2);
        curve.scalar = 1.0F;
        curve.minMaxState = kMMCCurve;
        curve.hasOptimizedCurves = BuildCurves(curve.polyCurves, curve.animationCurves, curve.scalar, curve.minMaxState);
    }

    // The module on, with its x, y and z curves from the first three values.
    template<class Module>
    void SetAxisCurves(Module& module, const std::vector<SceneParticleValue>& v)
    {
        module.SetEnabled(true);
        SetParticleCurve(module.x, v[0]);
        SetParticleCurve(module.y, v[1]);
        SetParticleCurve(module.z, v[2]);
    }

    void AddParticleModule(ParticleSystem& system, const SceneParticleModuleDescription& m)
    {
        const std::vector<SceneParticleValue>& v = m.values;
        if (m.module == "velocity")
            SetAxisCurves(system.GetVelocityModule(), v);
        else if (m.module == "force")
            SetAxisCurves(system.GetForceModule(), v);
        else if (m.module == "limit" || m.module == "limitaxes")
        {
            ClampVelocityModule& limit = system.GetClampVelocityModule();
            limit.SetEnabled(true);
            limit.separateAxis = m.module == "limitaxes";
            if (limit.separateAxis)
                SetAxisCurves(limit, v);
            else
                SetParticleCurve(limit.magnitude, v[0]);
            limit.dampen = v.back().start;
        }
        else if (m.module == "rotation")
        {
            system.GetRotationModule().SetEnabled(true);
            SetParticleCurve(system.GetRotationModule().curve, v[0]);
        }
        else if (m.module == "rotationbyspeed")
        {
            system.GetRotationBySpeedModule().SetEnabled(true);
            SetParticleCurve(system.GetRotationBySpeedModule().curve, v[0]);
            system.GetRotationBySpeedModule().range = Vector2f(v[1].start, v[2].start);
        }
        else if (m.module == "sizebyspeed")
        {
            system.GetSizeBySpeedModule().SetEnabled(true);
            SetParticleCurve(system.GetSizeBySpeedModule().curve, v[0]);
            system.GetSizeBySpeedModule().range = Vector2f(v[1].start, v[2].start);
        }
        else if (m.module == "wind")
        {
            system.GetExternalForcesModule().SetEnabled(true);
            system.GetExternalForcesModule().multiplier = v[0].start;
        }
    }
}

bool ParseParticleProperty(const std::string& keyword, std::istringstream& words, SceneParticleSystemDescription& out,
                           std::string& reason)
{
    if (keyword == "particlesystem")
    {
        if (out.hasParticleSystem)
            return reason = "a game object has one particle system", true;
        out.hasParticleSystem = true;
        std::string setting;
        while (words >> setting)
        {
            float* value = setting == "duration" ? &out.duration : setting == "delay" ? &out.delay : setting == "speed" ? &out.speed :
                           setting == "lifetime" ? &out.lifetime : setting == "startspeed" ? &out.startSpeed :
                           setting == "startsize" ? &out.startSize : setting == "gravity" ? &out.gravity : setting == "rate" ? &out.rate :
                           setting == "radius" ? &out.radius : setting == "angle" ? &out.angle : nullptr;
            bool* flag = setting == "loop" ? &out.loop : setting == "prewarm" ? &out.prewarm : setting == "playonawake" ? &out.playOnAwake :
                         setting == "world" ? &out.world : nullptr;
            if (value != nullptr)
            {
                if (!ReadDescriptionNumber(words, *value))
                    return reason = "the particle system setting " + setting + " needs one finite number", true;
            }
            else if (flag != nullptr)
            {
                int on = 0;
                if (!ReadParticleInt(words, 0, 1, on))
                    return reason = "the particle system setting " + setting + " is 0 or 1", true;
                *flag = on != 0;
            }
            else if (setting == "maxparticles")
            {
                if (!ReadParticleInt(words, 0, 1000000, out.maxParticles))
                    return reason = "maxparticles is a whole number from 0 to 1000000", true;
            }
            else if (setting == "seed")
            {
                if (!ReadParticleInt(words, 0, 2147483647.0, out.seed))
                    return reason = "seed is a whole number from 0 to 2147483647", true;
            }
            else if (setting == "startcolor")
            {
                for (float& channel : out.startColor)
                    if (!ReadDescriptionNumber(words, channel) || channel < 0.0F || channel > 1.0F)
                        return reason = "startcolor needs four numbers from 0 to 1", true;
            }
            else if (setting == "shape")
            {
                std::string text;
                if (!(words >> text))
                    return reason = "shape is a type from 0 to 9 or off", true;
                if (text == "off")
                    out.shape = -1;
                else
                {
                    std::istringstream number(text);
                    if (!ReadParticleInt(number, 0, 9, out.shape))
                        return reason = "shape is a type from 0 to 9 or off", true;
                }
            }
            else
                return reason = "unknown particle system setting \"" + setting + "\"", true;
        }
        return true;
    }
    if (keyword == "particleburst")
    {
        if (!out.hasParticleSystem)
            return reason = "particleburst needs a particlesystem first", true;
        float time = 0.0F;
        int count = 0;
        if (!ReadDescriptionNumber(words, time) || time < 0.0F || !ReadParticleInt(words, 0, 65535, count) || !ParticleWordsEnd(words))
            return reason = "particleburst needs a time of at least 0 and a count from 0 to 65535", true;
        if (out.bursts.size() >= 4)
            return reason = "a particle system has at most 4 bursts", true;
        out.bursts.emplace_back(time, count);
        return true;
    }
    if (keyword == "subemitter")
    {
        if (!out.hasParticleSystem)
            return reason = "subemitter needs a particlesystem first", true;
        std::string kind, name;
        words >> kind >> name;
        const int k = kind == "birth" ? 0 : kind == "collision" ? 1 : kind == "death" ? 2 : -1;
        if (k < 0 || name.empty() || !ParticleWordsEnd(words))
            return reason = "subemitter takes birth, collision or death and a game object", true;
        int used = 0;
        for (const auto& s : out.subEmitters)
            used += s.first == k ? 1 : 0;
        if (used >= 2)
            return reason = "a particle system has two " + kind + " sub-emitters at most", true;
        out.subEmitters.emplace_back(k, name);
        return true;
    }
    if (keyword == "particlemodule")
    {
        if (!out.hasParticleSystem)
            return reason = "particlemodule needs a particlesystem first", true;
        SceneParticleModuleDescription module;
        words >> module.module;
        const ParticleModuleWords* found = nullptr;
        for (const ParticleModuleWords& m : kParticleModules)
            if (module.module == m.name)
                found = &m;
        if (found == nullptr)
            return reason = "particlemodule takes velocity, force, limit, limitaxes, rotation, rotationbyspeed, sizebyspeed or wind", true;
        for (const SceneParticleModuleDescription& other : out.modules)
            if (ParticleModuleOf(other.module) == ParticleModuleOf(module.module))
                return reason = "the particle system has its " + ParticleModuleOf(module.module) + " module already", true;
        module.values.resize(size_t(found->count));
        for (int i = 0; i < found->count; ++i)
            if (!ReadParticleValue(words, (found->constants >> i & 1U) != 0, module.values[size_t(i)]))
                return reason = std::string("particlemodule ") + found->usage + " needs numbers or <start>:<end> lines" +
                                (found->constants != 0 ? " (dampen, low, high and multiplier numbers)" : ""),
                       true;
        if (!ParticleWordsEnd(words))
            return reason = std::string("particlemodule ") + found->usage + " takes nothing more", true;
        if ((module.module == "limit" || module.module == "limitaxes") && (module.values.back().start < 0.0F || module.values.back().start > 1.0F))
            return reason = "the limit's dampen is from 0 to 1", true;
        out.modules.push_back(module);
        return true;
    }
    if (keyword == "particlerenderer")
    {
        if (!out.hasParticleSystem)
            return reason = "particlerenderer needs a particlesystem first", true;
        std::string setting;
        while (words >> setting)
        {
            float* value = setting == "lengthscale" ? &out.lengthScale : setting == "velocityscale" ? &out.velocityScale :
                           setting == "maxparticlesize" ? &out.maxParticleSize : nullptr;
            if (value != nullptr)
            {
                if (!ReadDescriptionNumber(words, *value))
                    return reason = "the particle renderer setting " + setting + " needs one finite number", true;
            }
            else if (setting == "mode")
            {
                if (!ReadParticleInt(words, 0, 5, out.renderMode))
                    return reason = "the particle renderer's mode is a render mode from 0 to 5", true;
            }
            else if (setting == "material")
            {
                if (!(words >> out.material))
                    return reason = "the particle renderer's material needs a name", true;
            }
            else
                return reason = "unknown particle renderer setting \"" + setting + "\"", true;
        }
        return true;
    }
    return false;
}

bool AddParticleSystemToFile(Nerin::GameObject& go, const std::string& objectName, const SceneParticleSystemDescription& description,
                             SerializedFileBuilder& file, std::map<std::string, ParticleSystem*>& systems,
                             const std::map<std::string, int>& materials, std::string& error)
{
    if (!description.hasParticleSystem)
        return true;
    std::string reason;
    ParticleSystem* system = static_cast<ParticleSystem*>(AddComponentUnchecked(go, ClassID(ParticleSystem), nullptr, &reason));
    if (system == nullptr)
    {
        error = "could not give \"" + objectName + "\" a ParticleSystem: " + reason;
        return false;
    }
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
    SetScalar(initial.GetLifeTimeCurve(), description.lifetime);
    SetScalar(initial.GetSpeedCurve(), description.startSpeed);
    SetScalar(initial.GetSizeCurve(), description.startSize);
    initial.SetGravityModifier(description.gravity);
    initial.SetMaxNumParticles(description.maxParticles);
    system->SetStartColor(ColorRGBAf(description.startColor[0], description.startColor[1], description.startColor[2], description.startColor[3]));
    ShapeModule& shape = system->GetShapeModule();
    shape.SetEnabled(description.shape >= 0);
    if (description.shape >= 0)
        shape.type = description.shape;
    shape.radius = description.radius;
    shape.angle = description.angle;
    ParticleSystemEmissionData& emission = system->GetEmissionModule().GetEmissionData();
    SetScalar(emission.rate, description.rate);
    if (!description.bursts.empty())
        emission.burstCount = uint8_t(description.bursts.size());
    for (size_t i = 0; i < description.bursts.size(); ++i)
    {
        emission.burstTime[i] = description.bursts[i].first;
        emission.burstParticleCount[i] = uint16_t(description.bursts[i].second);
    }
    if (!description.subEmitters.empty())
    {
        SubModule& sub = system->GetSubModule();
        sub.SetEnabled(true);
        int used[3] = {0, 0, 0};
        for (const auto& s : description.subEmitters)
        {
            const std::map<std::string, ParticleSystem*>::const_iterator found = systems.find(s.second);
            if (found == systems.end())
            {
                error = "the sub-emitter \"" + s.second + "\" of \"" + objectName + "\" is no particle system made before it";
                return false;
            }
            PPtr<ParticleSystem>* slots = s.first == 0 ? sub.subEmitterBirth : s.first == 1 ? sub.subEmitterCollision : sub.subEmitterDeath;
            slots[used[s.first]++] = found->second;
        }
    }
    for (const SceneParticleModuleDescription& module : description.modules)
        AddParticleModule(*system, module);
    ParticleSystemRenderer* renderer = go.QueryComponent<ParticleSystemRenderer>();
    if (renderer == nullptr)
        renderer = static_cast<ParticleSystemRenderer*>(AddComponentUnchecked(go, ClassID(ParticleSystemRenderer), nullptr, &reason));
    if (renderer == nullptr)
    {
        error = "could not give \"" + objectName + "\" a ParticleSystemRenderer: " + reason;
        return false;
    }
    ParticleSystemRendererData& drawing = renderer->GetData();
    drawing.renderMode = description.renderMode;
    drawing.lengthScale = description.lengthScale;
    drawing.velocityScale = description.velocityScale;
    drawing.maxParticleSize = description.maxParticleSize;
    if (!description.material.empty())
    {
        const std::map<std::string, int>::const_iterator found = materials.find(description.material);
        if (found == materials.end())
        {
            error = "the material \"" + description.material + "\" of \"" + objectName + "\" has not been made";
            return false;
        }
        renderer->SetMaterialCount(1);
        renderer->SetMaterial(PPtr<Nerin::Material>(found->second), 0);
    }
    if (file.AddObject(*system) == 0 || file.AddObject(*renderer) == 0)
    {
        error = "could not add the particle system of \"" + objectName + "\" to " + file.GetPathName();
        return false;
    }
    systems[objectName] = system;
    return true;
}

namespace
{
bool ParseParticleLine(SceneParseContext& context, SceneLine& line, std::string& reason)
{
    ParseParticleProperty(line.keyword, line.words, context.CurrentObject().Part<SceneParticleSystemDescription>(), reason);
    return reason.empty();
}

// The particle systems made for a description, by game object, for the sub-emitters of later ones.
struct ParticleSystemsMade
{
    std::map<std::string, ParticleSystem*> systems;
};

bool WriteParticleSystem(SceneWriteContext& context, const SceneObjectDescription& description, Nerin::GameObject& go, std::string& error)
{
    return AddParticleSystemToFile(go, description.name, description.Part<SceneParticleSystemDescription>(), context.file,
                                   context.state.Get<ParticleSystemsMade>().systems, context.assetIDs["material"], error);
}

const SceneAreaRegistration kParticleArea({"particles",
    {
        {kSceneGameObjectBlock, "particlesystem", "[<setting> <value>]...",
         "a particle system and its renderer with their defaults, changed by the settings given: duration, delay, speed, "
         "lifetime (start lifetime), startspeed, startsize, gravity (the gravity modifier), rate (particles per second), "
         "maxparticles, seed, loop, prewarm, playonawake and world (0 or 1), shape (the shape type 0 to 9, or off), radius, "
         "angle (the shape's), startcolor <r> <g> <b> <a> (0 to 1 each)",
         ParseParticleLine},
        {kSceneGameObjectBlock, "particleburst", "<time> <count>",
         "a burst of the emission, after those before it (at most 4); with one or more the system has exactly those", ParseParticleLine},
        {kSceneGameObjectBlock, "subemitter", "<birth|collision|death> <game object>",
         "a sub-emitter slot (two of each kind, filled in order) naming the particle system of an earlier game object of "
         "the description",
         ParseParticleLine},
        {kSceneGameObjectBlock, "particlemodule", "<module> <value>...",
         "one of the particle system's modules on, each value a constant or <start>:<end>, a straight line over the "
         "particle's life: velocity <x> <y> <z>, force <x> <y> <z>, limit <speed> <dampen> (a limit on the speed), limitaxes "
         "<x> <y> <z> <dampen> (a limit on each axis), rotation <speed>, rotationbyspeed <speed> <low> <high> and sizebyspeed "
         "<size> <low> <high> (by the speed from low to high), wind <multiplier> (the wind zones' forces); dampen, low, high "
         "and multiplier are constants, dampen from 0 to 1; a module once (limit and limitaxes are one)",
         ParseParticleLine},
        {kSceneGameObjectBlock, "particlerenderer", "[<setting> <value>]...",
         "the renderer's settings: mode (the render mode 0 to 5), material (a material of the description), lengthscale, "
         "velocityscale, maxparticlesize",
         ParseParticleLine},
    },
    {
        {SceneWritePhase::GameObject, 1100, nullptr, WriteParticleSystem},
    }});
}
