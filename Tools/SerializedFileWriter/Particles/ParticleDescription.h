#pragma once
// The particle systems of a scene description's game objects ("particlesystem", "particleburst",
// "subemitter", "particlemodule", "particleshape", "particlecollision", "particlesheet",
// "particlerenderer"; the forms are in the area's keyword table, ParticleDescription.cpp). The older
// particle components (emitters, animator, renderer, world collider) are written with object and set
// lines.
//
// A value that may change over time is written as a curve: a number (a constant), numbers joined by ":"
// (a line through them over the particle's life, or over the system's duration for the start values and
// the rate; evenly spaced, or each at "@<time>" from 0 to 1), or two such values joined by "~" (each
// particle picks its own between them). A colour is "r,g,b[,a]" (0 to 1 each), and a gradient is written
// as a curve of colours.

#include <string>
#include <utility>
#include <vector>

// A curve as a description gives it: the keys of the value (the max side), and of the other end of a
// random pick (the min side). A side of one key is a constant.
struct SceneParticleCurve
{
    struct Key
    {
        float time = 0.0F;
        float value = 0.0F;
    };
    std::vector<Key> max{Key{0.0F, 1.0F}};
    std::vector<Key> min;
    bool random = false;

    static SceneParticleCurve Constant(float value)
    {
        SceneParticleCurve curve;
        curve.max[0].value = value;
        return curve;
    }
    bool IsConstant() const { return !random && max.size() == 1; }
};

struct SceneParticleGradient
{
    struct Key
    {
        float time = 0.0F;
        float rgba[4] = {1.0F, 1.0F, 1.0F, 1.0F};
    };
    std::vector<Key> max{Key{}};
    std::vector<Key> min;
    bool random = false;
};

// A particlemodule line: the module's name, its values in the line's order (a constant where the module
// takes a plain number), its gradient and its flags.
struct SceneParticleModuleDescription
{
    std::string module;
    std::vector<SceneParticleCurve> values;
    SceneParticleGradient gradient;
    bool inWorldSpace = false;
    bool randomizePerFrame = false;
};

// The defaults are the module's.
struct SceneParticleShapeDescription
{
    // -1: the shape module off.
    int type = 4;
    float radius = 1.0F;
    float angle = 25.0F;
    float length = 5.0F;
    float box[3] = {1.0F, 1.0F, 1.0F};
    int placement = 0;
    // The game object whose mesh filter's mesh the shape emits from; empty for none.
    std::string mesh;
    bool randomDirection = false;
};

struct SceneParticleCollisionDescription
{
    bool enabled = false;
    // 0 planes, 1 world.
    int type = 0;
    // The game objects whose transforms give the planes.
    std::vector<std::string> planes;
    float dampen = 0.0F;
    float bounce = 1.0F;
    float lifetimeLoss = 0.0F;
    float minKillSpeed = 0.0F;
    float radius = 0.01F;
    unsigned layers = 0xFFFFFFFFU;
    int quality = 0;
    float voxelSize = 0.5F;
    bool messages = false;
};

struct SceneParticleSheetDescription
{
    bool enabled = false;
    int tilesX = 1;
    int tilesY = 1;
    // Over the particle's life, the whole sheet once by default.
    SceneParticleCurve frames{{SceneParticleCurve::Key{0.0F, 0.0F}, SceneParticleCurve::Key{1.0F, 1.0F}}, {}, false};
    float cycles = 1.0F;
    // 0 the whole sheet, 1 one row (rowIndex, or a random one per particle).
    int animationType = 0;
    int rowIndex = 0;
    bool randomRow = true;
};

// The defaults are the component's.
struct SceneParticleSystemDescription
{
    bool hasParticleSystem = false;
    float duration = 5.0F;
    float delay = 0.0F;
    float speed = 1.0F;
    SceneParticleCurve lifetime = SceneParticleCurve::Constant(1.0F);
    SceneParticleCurve startSpeed = SceneParticleCurve::Constant(1.0F);
    SceneParticleCurve startSize = SceneParticleCurve::Constant(1.0F);
    SceneParticleCurve startRotation = SceneParticleCurve::Constant(1.0F);
    SceneParticleGradient startColor;
    float gravity = 0.0F;
    float inheritVelocity = 0.0F;
    SceneParticleCurve rate = SceneParticleCurve::Constant(1.0F);
    bool emitByDistance = false;
    int maxParticles = 1000;
    int seed = 0;
    bool loop = true;
    bool prewarm = false;
    bool playOnAwake = true;
    bool world = false;
    bool hasShapeLine = false;
    SceneParticleShapeDescription shape;
    std::vector<std::pair<float, int>> bursts;
    // Kind (0 birth, 1 collision, 2 death) and game object, in the order given.
    std::vector<std::pair<int, std::string>> subEmitters;
    std::vector<SceneParticleModuleDescription> modules;
    SceneParticleCollisionDescription collision;
    SceneParticleSheetDescription sheet;
    // The renderer's.
    bool hasRendererLine = false;
    int renderMode = 0;
    int sortMode = 0;
    std::string material;
    float lengthScale = 2.0F;
    float velocityScale = 0.0F;
    float cameraVelocityScale = 0.0F;
    float maxParticleSize = 0.5F;
    float sortingFudge = 0.0F;
    float normalDirection = 1.0F;
    // The game objects whose mesh filters' meshes mesh particles take, at most four.
    std::vector<std::string> meshes;
};

// A curve or a gradient of a description's words; false, with the reason, when the text is not one.
bool ParseSceneParticleCurve(const std::string& text, SceneParticleCurve& out, std::string& reason);
bool ParseSceneParticleGradient(const std::string& text, SceneParticleGradient& out, std::string& reason);
