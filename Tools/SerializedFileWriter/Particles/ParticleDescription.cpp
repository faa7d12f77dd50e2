#include "Tools/SerializedFileWriter/Particles/ParticleDescription.h"

// The particle lines: curves and gradients of words, the lines' parsers and the area's keyword table;
// the components they describe are made in ParticleComponents.cpp.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Filters/Misc/MeshFilter.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Particles/ParticleSystemModules.h"
#include "Runtime/Particles/ParticleSystemRenderer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Utilities/Word.h"
#include "Tools/SerializedFileWriter/Scene/DescriptionWords.h"
#include "Tools/SerializedFileWriter/Scene/SceneKeywords.h"
#include "Tools/SerializedFileWriter/FileFormat/SerializedFileWriter.h"
#include "Tools/SerializedFileWriter/Particles/ParticleComponents.h"

namespace
{
// The most keys a side of a curve or a gradient takes (a gradient holds eight).
const size_t kMaximumKeys = 8;

const char* const kCurveForm =
    "a number, numbers joined by : (a line through them, evenly spaced or each at @<time> from 0 to 1), or two such "
    "values joined by ~ (a random pick between them per particle), at most 8 numbers a side";
const char* const kGradientForm =
    "a colour r,g,b[,a] (0 to 1 each), colours joined by : (a gradient through them, evenly spaced or each at @<time> "
    "from 0 to 1), or two such values joined by ~ (a random pick between them per particle), at most 8 colours a side";

std::vector<std::string> SplitAt(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t at; (at = text.find(separator, start)) != std::string::npos; start = at + 1)
        parts.push_back(text.substr(start, at - start));
    parts.push_back(text.substr(start));
    return parts;
}

// One side of a curve or a gradient: its keys' texts, each with its time (evenly spaced when none has
// one); false when the times are not all given or not rising within [0, 1].
bool SplitKeys(const std::string& side, std::vector<std::pair<std::string, float>>& out)
{
    out.clear();
    const std::vector<std::string> keys = SplitAt(side, ':');
    if (keys.size() > kMaximumKeys)
        return false;
    size_t timed = 0;
    for (const std::string& key : keys)
    {
        const size_t at = key.find('@');
        float time = 0.0F;
        if (at != std::string::npos)
        {
            if (!ParseDescriptionNumber(key.substr(at + 1), time) || time < 0.0F || time > 1.0F || (!out.empty() && time <= out.back().second))
                return false;
            ++timed;
        }
        out.emplace_back(key.substr(0, at), time);
    }
    if (timed == 0 && out.size() > 1)
        for (size_t i = 0; i < out.size(); ++i)
            out[i].second = float(i) / float(out.size() - 1);
    // A constant has no time; a line has one for every key or none.
    return out.size() == 1 ? timed == 0 : timed == 0 || timed == out.size();
}

bool ParseColor(const std::string& text, float (&rgba)[4])
{
    const std::vector<std::string> channels = SplitAt(text, ',');
    if (channels.size() != 3 && channels.size() != 4)
        return false;
    rgba[3] = 1.0F;
    for (size_t i = 0; i < channels.size(); ++i)
        if (!ParseDescriptionNumber(channels[i], rgba[i]) || rgba[i] < 0.0F || rgba[i] > 1.0F)
            return false;
    return true;
}

// The value's text, then its two sides ("~" at most once).
bool SplitSides(const std::string& text, std::vector<std::string>& sides)
{
    sides = SplitAt(text, '~');
    return !text.empty() && sides.size() <= 2;
}
}

bool ParseSceneParticleCurve(const std::string& text, SceneParticleCurve& out, std::string& reason)
{
    std::vector<std::string> sides;
    SceneParticleCurve curve;
    bool valid = SplitSides(text, sides);
    for (size_t s = 0; valid && s < sides.size(); ++s)
    {
        std::vector<std::pair<std::string, float>> keys;
        std::vector<SceneParticleCurve::Key>& target = s + 1 == sides.size() ? curve.max : curve.min;
        target.clear();
        valid = SplitKeys(sides[s], keys);
        for (size_t k = 0; valid && k < keys.size(); ++k)
        {
            SceneParticleCurve::Key key;
            key.time = keys[k].second;
            valid = ParseDescriptionNumber(keys[k].first, key.value);
            target.push_back(key);
        }
    }
    if (!valid)
        return reason = "\"" + text + "\" is not a curve: " + kCurveForm, false;
    curve.random = sides.size() == 2;
    out = curve;
    return true;
}

bool ParseSceneParticleGradient(const std::string& text, SceneParticleGradient& out, std::string& reason)
{
    std::vector<std::string> sides;
    SceneParticleGradient gradient;
    bool valid = SplitSides(text, sides);
    for (size_t s = 0; valid && s < sides.size(); ++s)
    {
        std::vector<std::pair<std::string, float>> keys;
        std::vector<SceneParticleGradient::Key>& target = s + 1 == sides.size() ? gradient.max : gradient.min;
        target.clear();
        valid = SplitKeys(sides[s], keys);
        for (size_t k = 0; valid && k < keys.size(); ++k)
        {
            SceneParticleGradient::Key key;
            key.time = keys[k].second;
            valid = ParseColor(keys[k].first, key.rgba);
            target.push_back(key);
        }
    }
    if (!valid)
        return reason = "\"" + text + "\" is not a colour or gradient: " + kGradientForm, false;
    gradient.random = sides.size() == 2;
    out = gradient;
    return true;
}

namespace
{
// ---- Parsing.

bool ReadParticleInt(std::istringstream& words, double low, double high, int& out)
{
    float value = 0.0F;
    if (!ReadDescriptionNumber(words, value) || value != std::floor(value) || value < low || value > high)
        return false;
    out = int(value);
    return true;
}

bool ReadParticleFlag(std::istringstream& words, bool& out)
{
    int on = 0;
    if (!ReadParticleInt(words, 0, 1, on))
        return false;
    out = on != 0;
    return true;
}

bool ReadParticleCurve(std::istringstream& words, SceneParticleCurve& out, std::string& reason)
{
    std::string text;
    if (!(words >> text))
        return reason = std::string("a curve is missing: ") + kCurveForm, false;
    return ParseSceneParticleCurve(text, out, reason);
}

// A number from a list of names or their indices.
bool ReadParticleChoice(std::istringstream& words, std::initializer_list<const char*> names, int& out)
{
    std::string text;
    if (!(words >> text))
        return false;
    int index = 0;
    for (const char* name : names)
    {
        if (text == name || text == std::to_string(index))
            return out = index, true;
        ++index;
    }
    return false;
}

// A game object that a line names, which the description must hold once it is all read.
bool ReadNamedGameObject(SceneParseContext& context, std::istringstream& words, const std::string& what, std::string& name)
{
    if (!(words >> name))
        return false;
    context.RequireName(kSceneGameObjectBlock, name, "the " + what + " \"" + name + "\" is not a game object of the description");
    return true;
}

SceneParticleSystemDescription* ParticleSystemOf(SceneParseContext& context, const SceneLine& line, std::string& reason)
{
    SceneParticleSystemDescription& system = context.CurrentObject().Part<SceneParticleSystemDescription>();
    if (!system.hasParticleSystem)
        return reason = line.keyword + " needs a particlesystem first", nullptr;
    return &system;
}

bool ParseShapeType(std::istringstream& words, int& type)
{
    std::string text;
    if (!(words >> text))
        return false;
    if (text == "off")
        return type = -1, true;
    std::istringstream one(text);
    return ReadParticleChoice(one,
                              {"sphere", "sphereshell", "hemisphere", "hemisphereshell", "cone", "box", "mesh", "coneedge", "conevolume",
                               "conevolumeshell"},
                              type);
}

bool ParseParticleSystem(SceneParseContext& context, SceneLine& line, std::string& reason)
{
    SceneParticleSystemDescription& out = context.CurrentObject().Part<SceneParticleSystemDescription>();
    if (out.hasParticleSystem)
        return reason = "a game object has one particle system", false;
    out.hasParticleSystem = true;
    std::string setting;
    while (line.words >> setting)
    {
        float* value = setting == "duration" ? &out.duration : setting == "delay" ? &out.delay : setting == "speed" ? &out.speed :
                       setting == "gravity" ? &out.gravity : setting == "inheritvelocity" ? &out.inheritVelocity :
                       setting == "radius" ? &out.shape.radius : setting == "angle" ? &out.shape.angle : nullptr;
        SceneParticleCurve* curve = setting == "lifetime" ? &out.lifetime : setting == "startspeed" ? &out.startSpeed :
                                    setting == "startsize" ? &out.startSize : setting == "startrotation" ? &out.startRotation :
                                    setting == "rate" ? &out.rate : nullptr;
        bool* flag = setting == "loop" ? &out.loop : setting == "prewarm" ? &out.prewarm : setting == "playonawake" ? &out.playOnAwake :
                     setting == "world" ? &out.world : nullptr;
        if (value != nullptr)
        {
            if (!ReadDescriptionNumber(line.words, *value))
                return reason = "the particle system setting " + setting + " needs one finite number", false;
        }
        else if (curve != nullptr)
        {
            if (!ReadParticleCurve(line.words, *curve, reason))
                return reason = "the particle system setting " + setting + ": " + reason, false;
        }
        else if (flag != nullptr)
        {
            if (!ReadParticleFlag(line.words, *flag))
                return reason = "the particle system setting " + setting + " is 0 or 1", false;
        }
        else if (setting == "maxparticles")
        {
            if (!ReadParticleInt(line.words, 0, 1000000, out.maxParticles))
                return reason = "maxparticles is a whole number from 0 to 1000000", false;
        }
        else if (setting == "seed")
        {
            if (!ReadParticleInt(line.words, 0, 2147483647.0, out.seed))
                return reason = "seed is a whole number from 0 to 2147483647", false;
        }
        else if (setting == "emitby")
        {
            int by = 0;
            if (!ReadParticleChoice(line.words, {"time", "distance"}, by))
                return reason = "emitby is time or distance", false;
            out.emitByDistance = by == 1;
        }
        else if (setting == "startcolor")
        {
            // Four numbers, or one colour or gradient word.
            std::string first;
            line.words >> first;
            if (first.find(',') != std::string::npos)
            {
                if (!ParseSceneParticleGradient(first, out.startColor, reason))
                    return reason = "startcolor: " + reason, false;
                continue;
            }
            SceneParticleGradient color;
            std::istringstream firstWord(first);
            for (int i = 0; i < 4; ++i)
                if (!ReadDescriptionNumber(i == 0 ? firstWord : line.words, color.max[0].rgba[i]) || color.max[0].rgba[i] < 0.0F ||
                    color.max[0].rgba[i] > 1.0F)
                    return reason = "startcolor needs four numbers from 0 to 1, or one colour or gradient", false;
            out.startColor = color;
        }
        else if (setting == "shape")
        {
            if (!ParseShapeType(line.words, out.shape.type))
                return reason = "shape is a type from 0 to 9 (or its name) or off", false;
        }
        else
            return reason = "unknown particle system setting \"" + setting + "\"", false;
    }
    return true;
}

bool ParseParticleBurst(SceneParseContext& context, SceneLine& line, std::string& reason)
{
    SceneParticleSystemDescription* out = ParticleSystemOf(context, line, reason);
    if (out == nullptr)
        return false;
    float time = 0.0F;
    int count = 0;
    std::string more;
    if (!ReadDescriptionNumber(line.words, time) || time < 0.0F || !ReadParticleInt(line.words, 0, 65535, count) || (line.words >> more))
        return reason = "particleburst needs a time of at least 0 and a count from 0 to 65535", false;
    if (out->bursts.size() >= 4)
        return reason = "a particle system has at most 4 bursts", false;
    out->bursts.emplace_back(time, count);
    return true;
}

bool ParseSubEmitter(SceneParseContext& context, SceneLine& line, std::string& reason)
{
    SceneParticleSystemDescription* out = ParticleSystemOf(context, line, reason);
    if (out == nullptr)
        return false;
    int kind = 0;
    std::string name, more;
    if (!ReadParticleChoice(line.words, {"birth", "collision", "death"}, kind) || !(line.words >> name) || (line.words >> more))
        return reason = "subemitter takes birth, collision or death and a game object", false;
    int used = 0;
    for (const auto& s : out->subEmitters)
        used += s.first == kind ? 1 : 0;
    if (used >= 2)
        return reason = std::string("a particle system has two ") + (kind == 0 ? "birth" : kind == 1 ? "collision" : "death") +
                        " sub-emitters at most",
               false;
    context.RequireName(kSceneGameObjectBlock, name, "the sub-emitter \"" + name + "\" is not a game object of the description");
    out->subEmitters.emplace_back(kind, name);
    return true;
}

// The values of a module line: c a curve, k a plain number, g a colour or gradient; and the flags it
// may end with.
struct ParticleModuleWords
{
    const char* name;
    const char* values;
    const char* flags;
    const char* usage;
};
const ParticleModuleWords kParticleModules[] = {
    {"velocity", "ccc", "world", "velocity <x> <y> <z> [world]"},
    {"force", "ccc", "world perframe", "force <x> <y> <z> [world] [perframe]"},
    {"limit", "ck", "", "limit <speed> <dampen>"},
    {"limitaxes", "ccck", "world", "limitaxes <x> <y> <z> <dampen> [world]"},
    {"rotation", "c", "", "rotation <speed>"},
    {"rotationbyspeed", "ckk", "", "rotationbyspeed <speed> <low> <high>"},
    {"size", "c", "", "size <size>"},
    {"sizebyspeed", "ckk", "", "sizebyspeed <size> <low> <high>"},
    {"color", "g", "", "color <colour>"},
    {"colorbyspeed", "gkk", "", "colorbyspeed <colour> <low> <high>"},
    {"wind", "k", "", "wind <multiplier>"},
};

// The module a line names; limit and limitaxes are the one limit module.
std::string ParticleModuleOf(const std::string& name)
{
    return name == "limitaxes" ? "limit" : name;
}

bool ParseParticleModule(SceneParseContext& context, SceneLine& line, std::string& reason)
{
    SceneParticleSystemDescription* out = ParticleSystemOf(context, line, reason);
    if (out == nullptr)
        return false;
    SceneParticleModuleDescription module;
    line.words >> module.module;
    const ParticleModuleWords* found = nullptr;
    for (const ParticleModuleWords& m : kParticleModules)
        if (module.module == m.name)
            found = &m;
    if (found == nullptr)
        return reason = "particlemodule takes velocity, force, limit, limitaxes, rotation, rotationbyspeed, size, sizebyspeed, color, "
                        "colorbyspeed or wind",
               false;
    for (const SceneParticleModuleDescription& other : out->modules)
        if (ParticleModuleOf(other.module) == ParticleModuleOf(module.module))
            return reason = "the particle system has its " + ParticleModuleOf(module.module) + " module already", false;
    const std::string usage = std::string("particlemodule ") + found->usage;
    for (const char* kind = found->values; *kind != 0; ++kind)
    {
        std::string text;
        if (!(line.words >> text))
            return reason = usage + " needs " + std::to_string(std::strlen(found->values)) + " values", false;
        if (*kind == 'g')
        {
            if (!ParseSceneParticleGradient(text, module.gradient, reason))
                return reason = usage + ": " + reason, false;
            continue;
        }
        SceneParticleCurve value;
        if (*kind == 'k')
        {
            float number = 0.0F;
            if (!ParseDescriptionNumber(text, number))
                return reason = usage + ": \"" + text + "\" is not a number (dampen, low, high and multiplier are numbers)", false;
            value = SceneParticleCurve::Constant(number);
        }
        else if (!ParseSceneParticleCurve(text, value, reason))
            return reason = usage + ": " + reason, false;
        module.values.push_back(value);
    }
    const std::vector<std::string> flags = SplitAt(found->flags, ' ');
    for (std::string flag; line.words >> flag;)
    {
        if (flag == "world" && std::find(flags.begin(), flags.end(), flag) != flags.end())
            module.inWorldSpace = true;
        else if (flag == "perframe" && std::find(flags.begin(), flags.end(), flag) != flags.end())
            module.randomizePerFrame = true;
        else
            return reason = usage + ": \"" + flag + "\" is not one of its words", false;
    }
    if (ParticleModuleOf(module.module) == "limit" && (module.values.back().max[0].value < 0.0F || module.values.back().max[0].value > 1.0F))
        return reason = "the limit's dampen is from 0 to 1", false;
    out->modules.push_back(module);
    return true;
}

bool ParseParticleShape(SceneParseContext& context, SceneLine& line, std::string& reason)
{
    SceneParticleSystemDescription* out = ParticleSystemOf(context, line, reason);
    if (out == nullptr)
        return false;
    if (out->hasShapeLine)
        return reason = "a particle system has one particleshape line", false;
    out->hasShapeLine = true;
    SceneParticleShapeDescription& shape = out->shape;
    if (!ParseShapeType(line.words, shape.type))
        return reason = "particleshape needs a type from 0 to 9 (or its name) or off", false;
    for (std::string setting; line.words >> setting;)
    {
        float* value = setting == "radius" ? &shape.radius : setting == "angle" ? &shape.angle : setting == "length" ? &shape.length : nullptr;
        if (value != nullptr)
        {
            if (!ReadDescriptionNumber(line.words, *value) || *value < 0.0F || (value == &shape.angle && *value > 90.0F))
                return reason = "the shape's " + setting + " is a number of at least 0" + (value == &shape.angle ? " and at most 90" : ""), false;
        }
        else if (setting == "box")
        {
            for (float& size : shape.box)
                if (!ReadDescriptionNumber(line.words, size) || size < 0.0F)
                    return reason = "the shape's box needs three sizes of at least 0", false;
        }
        else if (setting == "placement")
        {
            if (!ReadParticleChoice(line.words, {"vertices", "edges", "triangles"}, shape.placement))
                return reason = "the shape's placement is vertices, edges or triangles", false;
        }
        else if (setting == "mesh")
        {
            if (!ReadNamedGameObject(context, line.words, "shape's mesh object", shape.mesh))
                return reason = "the shape's mesh needs a game object", false;
        }
        else if (setting == "randomdirection")
        {
            if (!ReadParticleFlag(line.words, shape.randomDirection))
                return reason = "the shape's randomdirection is 0 or 1", false;
        }
        else
            return reason = "unknown particle shape setting \"" + setting + "\"", false;
    }
    return true;
}

bool ParseParticleCollision(SceneParseContext& context, SceneLine& line, std::string& reason)
{
    SceneParticleSystemDescription* out = ParticleSystemOf(context, line, reason);
    if (out == nullptr)
        return false;
    SceneParticleCollisionDescription& collision = out->collision;
    if (collision.enabled)
        return reason = "a particle system has one particlecollision line", false;
    collision.enabled = true;
    if (!ReadParticleChoice(line.words, {"planes", "world"}, collision.type))
        return reason = "particlecollision needs planes or world", false;
    for (std::string setting; line.words >> setting;)
    {
        struct Range
        {
            const char* name;
            float* value;
            float low;
            float high;
        };
        const Range ranges[] = {
            {"dampen", &collision.dampen, 0.0F, 1.0F},
            {"bounce", &collision.bounce, 0.0F, 2.0F},
            {"lifetimeloss", &collision.lifetimeLoss, 0.0F, 1.0F},
            {"minkillspeed", &collision.minKillSpeed, 0.0F, 3.0e38F},
            {"radius", &collision.radius, 0.01F, 3.0e38F},
            {"voxelsize", &collision.voxelSize, 1e-6F, 3.0e38F},
        };
        const Range* range = nullptr;
        for (const Range& r : ranges)
            if (setting == r.name)
                range = &r;
        if (range != nullptr)
        {
            if (!ReadDescriptionNumber(line.words, *range->value) || *range->value < range->low || *range->value > range->high)
                return reason = "the collision's " + setting +
                                (setting == "voxelsize" ? std::string(" is a number above 0")
                                 : range->high > 1e30F ? Format(" is a number of at least %g", range->low)
                                                       : Format(" is a number from %g to %g", range->low, range->high)),
                       false;
        }
        else if (setting == "plane")
        {
            std::string name;
            if (collision.type != 0)
                return reason = "plane lines are for planes collision", false;
            if (!ReadNamedGameObject(context, line.words, "collision plane", name))
                return reason = "the collision's plane needs a game object", false;
            if (collision.planes.size() >= kParticleSystemCollisionPlanes)
                return reason = "a particle system collides with 6 planes at most", false;
            collision.planes.push_back(name);
        }
        else if (setting == "layers")
        {
            std::string text;
            line.words >> text;
            char* end = nullptr;
            const unsigned long long mask = text.empty() ? 0 : std::strtoull(text.c_str(), &end, 0);
            if (text.empty() || text[0] == '-' || *end != 0 || mask > 0xFFFFFFFFULL)
                return reason = "the collision's layers is a layer mask, a whole number from 0 to 0xFFFFFFFF", false;
            collision.layers = unsigned(mask);
        }
        else if (setting == "quality")
        {
            if (!ReadParticleInt(line.words, 0, 2, collision.quality))
                return reason = "the collision's quality is 0, 1 or 2", false;
        }
        else if (setting == "messages")
        {
            if (!ReadParticleFlag(line.words, collision.messages))
                return reason = "the collision's messages is 0 or 1", false;
        }
        else
            return reason = "unknown particle collision setting \"" + setting + "\"", false;
    }
    return true;
}

bool ParseParticleSheet(SceneParseContext& context, SceneLine& line, std::string& reason)
{
    SceneParticleSystemDescription* out = ParticleSystemOf(context, line, reason);
    if (out == nullptr)
        return false;
    SceneParticleSheetDescription& sheet = out->sheet;
    if (sheet.enabled)
        return reason = "a particle system has one particlesheet line", false;
    sheet.enabled = true;
    if (!ReadParticleInt(line.words, 1, 65535, sheet.tilesX) || !ReadParticleInt(line.words, 1, 65535, sheet.tilesY))
        return reason = "particlesheet needs its tiles across and down, whole numbers from 1 to 65535", false;
    for (std::string setting; line.words >> setting;)
    {
        if (setting == "frames")
        {
            if (!ReadParticleCurve(line.words, sheet.frames, reason))
                return reason = "the sheet's frames: " + reason, false;
            for (const std::vector<SceneParticleCurve::Key>* side : {&sheet.frames.max, &sheet.frames.min})
                for (const SceneParticleCurve::Key& key : *side)
                    if (key.value < 0.0F || key.value > 1.0F)
                        return reason = "the sheet's frames run from 0 (its first frame) to 1 (its end)", false;
        }
        else if (setting == "cycles")
        {
            int cycles = 0;
            if (!ReadParticleInt(line.words, 1, 65535, cycles))
                return reason = "the sheet's cycles is a whole number from 1 to 65535", false;
            sheet.cycles = float(cycles);
        }
        else if (setting == "row")
        {
            std::string row;
            line.words >> row;
            sheet.animationType = 1;
            sheet.randomRow = row == "random";
            std::istringstream number(row);
            if (!sheet.randomRow && !ReadParticleInt(number, 0, sheet.tilesY - 1, sheet.rowIndex))
                return reason = "the sheet's row is random or a row from 0 to " + std::to_string(sheet.tilesY - 1), false;
        }
        else
            return reason = "unknown particle sheet setting \"" + setting + "\"", false;
    }
    return true;
}

bool ParseParticleRenderer(SceneParseContext& context, SceneLine& line, std::string& reason)
{
    SceneParticleSystemDescription* out = ParticleSystemOf(context, line, reason);
    if (out == nullptr)
        return false;
    if (out->hasRendererLine)
        return reason = "a particle system has one particlerenderer line", false;
    out->hasRendererLine = true;
    for (std::string setting; line.words >> setting;)
    {
        float* value = setting == "lengthscale" ? &out->lengthScale : setting == "velocityscale" ? &out->velocityScale :
                       setting == "cameravelocityscale" ? &out->cameraVelocityScale : setting == "maxparticlesize" ? &out->maxParticleSize :
                       setting == "sortingfudge" ? &out->sortingFudge : nullptr;
        if (value != nullptr)
        {
            if (!ReadDescriptionNumber(line.words, *value))
                return reason = "the particle renderer setting " + setting + " needs one finite number", false;
        }
        else if (setting == "normaldirection")
        {
            if (!ReadDescriptionNumber(line.words, out->normalDirection) || out->normalDirection < 0.0F || out->normalDirection > 1.0F)
                return reason = "the particle renderer's normaldirection is a number from 0 to 1", false;
        }
        else if (setting == "mode")
        {
            if (!ReadParticleChoice(line.words, {"billboard", "stretched", "horizontal", "vertical", "mesh"}, out->renderMode))
                return reason = "the particle renderer's mode is billboard, stretched, horizontal, vertical or mesh (0 to 4)", false;
        }
        else if (setting == "sortmode")
        {
            if (!ReadParticleChoice(line.words, {"none", "distance", "youngest", "oldest"}, out->sortMode))
                return reason = "the particle renderer's sortmode is none, distance, youngest or oldest (0 to 3)", false;
        }
        else if (setting == "material")
        {
            if (!(line.words >> out->material))
                return reason = "the particle renderer's material needs a name", false;
            context.RequireName("material", out->material, "the material \"" + out->material + "\" is not a material of the description");
        }
        else if (setting == "mesh")
        {
            std::string name;
            if (!ReadNamedGameObject(context, line.words, "particle mesh object", name))
                return reason = "the particle renderer's mesh needs a game object", false;
            if (out->meshes.size() >= ParticleSystemRenderer::kMaxMeshes)
                return reason = "a particle renderer takes 4 meshes at most", false;
            out->meshes.push_back(name);
        }
        else
            return reason = "unknown particle renderer setting \"" + setting + "\"", false;
    }
    return true;
}

const SceneAreaRegistration kParticleArea({"particles",
    {
        {kSceneGameObjectBlock, "particlesystem", "[<setting> <value>]...",
         "a particle system and its renderer with their defaults, changed by the settings given: duration, delay, speed "
         "(the playback speed), gravity (the gravity modifier), inheritvelocity, maxparticles, seed, loop, prewarm, "
         "playonawake and world (0 or 1), emitby (time or distance), shape (the shape type 0 to 9 or its name, or off), "
         "radius and angle (the shape's); curves over the system's duration: lifetime (start lifetime), startspeed, "
         "startsize, startrotation (radians; the component's default is 1), rate (particles per second, or per unit "
         "moved with emitby distance); startcolor <r> <g> <b> <a> (0 to 1 each) or one colour or gradient word. A curve "
         "is a number, numbers joined by : (a line through them, evenly spaced or each at @<time> from 0 to 1) or two "
         "such values joined by ~ (a random pick between them per particle); a colour is r,g,b[,a], a gradient "
         "colours joined by : as a curve's numbers are",
         ParseParticleSystem, "ParticleSystem"},
        {kSceneGameObjectBlock, "particleburst", "<time> <count>",
         "a burst of the emission, after those before it (at most 4); with one or more the system has exactly those", ParseParticleBurst},
        {kSceneGameObjectBlock, "subemitter", "<birth|collision|death> <game object>",
         "a sub-emitter slot (two of each kind, filled in order) naming the game object of another particle system of "
         "the description",
         ParseSubEmitter},
        {kSceneGameObjectBlock, "particlemodule", "<module> <value>... [<flag>]...",
         "one of the particle system's modules on, each value a curve over the particle's life (as particlesystem's "
         "are) unless it is a number or a colour: velocity <x> <y> <z> [world] (added velocity; world: the curves are "
         "in world space), force <x> <y> <z> [world] [perframe] (acceleration; perframe: a new random pick every "
         "frame), limit <speed> <dampen> (a limit on the speed), limitaxes <x> <y> <z> <dampen> [world] (a limit on "
         "each axis), rotation <speed> (radians per second), rotationbyspeed <speed> <low> <high>, size <size> (a "
         "factor on the start size), sizebyspeed <size> <low> <high>, color <colour> (a colour or gradient multiplying "
         "the start colour), colorbyspeed <colour> <low> <high> (by the speed from low to high), wind <multiplier> (the "
         "wind zones' forces); dampen (0 to 1), low, high and multiplier are numbers; a module once (limit and "
         "limitaxes are one)",
         ParseParticleModule},
        {kSceneGameObjectBlock, "particleshape", "<type|off> [<setting> <value>]...",
         "the shape new particles start from: sphere, sphereshell, hemisphere, hemisphereshell, cone, box, mesh, "
         "coneedge, conevolume or conevolumeshell (0 to 9), or off (at the emitter, along its z axis); settings radius, "
         "angle (degrees, 0 to 90), length (of the cone volumes), box <x> <y> <z> (the box's full sizes), placement "
         "(vertices, edges or triangles of the mesh), mesh <game object> (its mesh filter's mesh), randomdirection (0 "
         "or 1)",
         ParseParticleShape},
        {kSceneGameObjectBlock, "particlecollision", "<planes|world> [plane <game object>]... [<setting> <value>]...",
         "particles collide with the planes of up to 6 game objects (each its transform's x-z plane, facing its y "
         "axis) or with the physics world's colliders; settings dampen (speed lost, 0 to 1), bounce (0 to 2), "
         "lifetimeloss (share of the start lifetime lost, 0 to 1), minkillspeed (slower particles die after a "
         "collision), radius (planes: the particle's, at least 0.01), layers (world: the layer mask), quality (world: 0 "
         "every particle every step, 1 and 2 within a ray budget), voxelsize (world: the cell of the plane cache), "
         "messages (0 or 1: collision events and OnParticleCollision)",
         ParseParticleCollision},
        {kSceneGameObjectBlock, "particlesheet", "<tiles across> <tiles down> [<setting> <value>]...",
         "texture sheet animation over a grid of tiles: frames (a curve over the particle's life from 0, the first "
         "frame, to 1, the sheet's end; default 0:1), cycles (times over the life, a whole number), row <index|random> "
         "(play one row: that one, or a random one per particle; without it the whole sheet)",
         ParseParticleSheet},
        {kSceneGameObjectBlock, "particlerenderer", "[<setting> <value>]...",
         "the renderer's settings: mode (billboard, stretched, horizontal, vertical or mesh; 0 to 4), sortmode (none, "
         "distance, youngest or oldest; 0 to 3), material (a material of the description), mesh <game object> (its "
         "mesh filter's mesh for mesh particles, up to 4 lines), lengthscale, velocityscale, cameravelocityscale (the "
         "stretching), maxparticlesize, sortingfudge, normaldirection (0 to 1)",
         ParseParticleRenderer, "ParticleSystemRenderer"},
    },
    {
        {SceneWritePhase::GameObject, 1100, nullptr, WriteParticleSystem},
        {SceneWritePhase::Level, 1100, WriteParticleReferences, nullptr},
    }});
}
