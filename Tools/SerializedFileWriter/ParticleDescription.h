#pragma once
// The particle systems of a scene description (SceneDescription.h). Game-object properties:
//   particlesystem [<setting> <value>]...
//                        a particle system and its renderer with their defaults, changed by the settings
//                        given: duration, delay, speed, lifetime (start lifetime), startspeed, startsize,
//                        gravity (the gravity modifier), rate (particles per second), maxparticles, seed,
//                        loop, prewarm, playonawake and world (0 or 1), shape (the shape type 0 to 9, or
//                        off), radius, angle (the shape's), startcolor <r> <g> <b> <a> (0 to 1 each)
//   particleburst <time> <count>
//                        a burst of the emission, after those before it (at most 4); with one or more the
//                        system has exactly those
//   subemitter birth|collision|death <game object>
//                        a sub-emitter slot (two of each kind, filled in order) naming the particle system
//                        of an earlier game object of the description
//   particlemodule <module> <value>...
//                        one of the particle system's modules on, each value a constant or <start>:<end>,
//                        a straight line over the particle's life: velocity <x> <y> <z>, force <x> <y> <z>,
//                        limit <speed> <dampen> (a limit on the speed), limitaxes <x> <y> <z> <dampen> (a
//                        limit on each axis), rotation <speed>, rotationbyspeed <speed> <low> <high> and
//                        sizebyspeed <size> <low> <high> (by the speed from low to high), wind <multiplier>
//                        (the wind zones' forces); dampen, low, high and multiplier are constants, dampen
//                        from 0 to 1; a module once (limit and limitaxes are one)
//   particlerenderer [<setting> <value>]...
//                        the renderer's settings: mode (the render mode 0 to 5), material (a material of
//                        the description), lengthscale, velocityscale, maxparticlesize

#include <map>
#include <sstream>
#include <string>
#include <vector>

class ParticleSystem;
class SerializedFileBuilder;
namespace Nerin { class GameObject; }

// A value of a particle module: a constant (start), or from start at birth to end at death.
struct SceneParticleValue
{
    float start = 0.0F;
    float end = 0.0F;
    bool overLife = false;
};

// A particlemodule line: the module's name and its values in the line's order.
struct SceneParticleModuleDescription
{
    std::string module;
    std::vector<SceneParticleValue> values;
};

// The defaults are the component's.
struct SceneParticleSystemDescription
{
    bool hasParticleSystem = false;
    float duration = 5.0F;
    float delay = 0.0F;
    float speed = 1.0F;
    float lifetime = 1.0F;
    float startSpeed = 1.0F;
    float startSize = 1.0F;
    float gravity = 0.0F;
    float rate = 1.0F;
    int maxParticles = 1000;
    int seed = 0;
    bool loop = true;
    bool prewarm = false;
    bool playOnAwake = true;
    bool world = false;
    // -1: the shape module off.
    int shape = 4;
    float radius = 1.0F;
    float angle = 25.0F;
    float startColor[4] = {1.0F, 1.0F, 1.0F, 1.0F};
    std::vector<std::pair<float, int>> bursts;
    // Kind (0 birth, 1 collision, 2 death) and game object, in the order given.
    std::vector<std::pair<int, std::string>> subEmitters;
    std::vector<SceneParticleModuleDescription> modules;
    // The renderer's.
    int renderMode = 0;
    std::string material;
    float lengthScale = 2.0F;
    float velocityScale = 0.0F;
    float maxParticleSize = 0.5F;
};

// A game-object property line: false when `keyword` is none of the five; `reason` is set when it is one
// but malformed.
bool ParseParticleProperty(const std::string& keyword, std::istringstream& words, SceneParticleSystemDescription& out,
                           std::string& reason);

// Gives the game object its particle system and renderer, adds them to `file` and records the system in
// `systems` under the object's name; a sub-emitter must name a system recorded before, the renderer's
// material one of `materials` (name to instance ID).
bool AddParticleSystemToFile(Nerin::GameObject& go, const std::string& objectName, const SceneParticleSystemDescription& description,
                             SerializedFileBuilder& file, std::map<std::string, ParticleSystem*>& systems,
                             const std::map<std::string, int>& materials, std::string& error);
