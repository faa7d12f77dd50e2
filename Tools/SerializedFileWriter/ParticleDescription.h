#pragma once
// The particle systems of a scene description's game objects ("particlesystem", "particleburst",
// "subemitter", "particlemodule", "particlerenderer"; the settings are in the area's keyword table,
// ParticleDescription.cpp).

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
