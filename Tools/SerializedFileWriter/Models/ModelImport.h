#pragma once
// Model files read into plain data for the writer: nodes, meshes, materials, embedded textures and
// animations, converted to the player's conventions (metres, y up, left-handed: z mirrored, triangles
// wound so that (b - a) x (c - a) points out of the surface). Any format Assimp reads is taken.
//
// The importer is a large parser of outside files: it runs in a child process of its own, bounded in time
// and memory, which hands back the plain data. A file it cannot read, or that makes it crash or run
// past its time, is refused with the reason; the writer itself never runs the parser.

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"

struct ModelBone
{
    // The node that moves the bone.
    std::string node;
    // From the mesh's space (its node's) to the bone's, as the mesh is bound.
    Matrix4x4f bindPose;
};

// The four strongest influences of a vertex, their weights summing to 1; bone -1 for an unused slot.
struct ModelInfluence
{
    float weight[4] = {0.0F, 0.0F, 0.0F, 0.0F};
    int32_t bone[4] = {-1, -1, -1, -1};
};

struct ModelBlendShape
{
    std::string name;
    // Offsets from the mesh's positions and normals, one per vertex (normals may be empty).
    std::vector<Vector3f> positions;
    std::vector<Vector3f> normals;
};

struct ModelMesh
{
    std::string name;
    int32_t material = 0;
    std::vector<Vector3f> positions;
    std::vector<Vector3f> normals;
    std::vector<Vector4f> tangents;
    std::vector<Vector2f> uv0;
    std::vector<Vector2f> uv1;
    std::vector<ColorRGBA32> colors;
    // Three vertex indices a triangle.
    std::vector<uint32_t> triangles;
    std::vector<ModelBone> bones;
    // One per vertex when there are bones.
    std::vector<ModelInfluence> influences;
    std::vector<ModelBlendShape> shapes;
};

struct ModelNode
{
    std::string name;
    // -1 for the root (node 0); a parent always comes before its children.
    int32_t parent = -1;
    Vector3f position = Vector3f(0.0F, 0.0F, 0.0F);
    Quaternionf rotation = Quaternionf(0.0F, 0.0F, 0.0F, 1.0F);
    Vector3f scale = Vector3f(1.0F, 1.0F, 1.0F);
    std::vector<int32_t> meshes;
};

struct ModelMaterial
{
    std::string name;
    ColorRGBAf diffuse = ColorRGBAf(1.0F, 1.0F, 1.0F, 1.0F);
    ColorRGBAf specular = ColorRGBAf(0.0F, 0.0F, 0.0F, 1.0F);
    float shininess = 0.0F;
    // 1 opaque; below 1, or a blending mode of the file's, draws it transparent.
    float opacity = 1.0F;
    bool blends = false;
    // Whether the file says how its alpha is used (glTF's alpha mode): then a texture's alpha alone does
    // not make the material transparent.
    bool alphaStated = false;
    // The alpha below which pixels are not drawn (glTF's "MASK" mode); negative for none.
    float cutoff = -1.0F;
    // The files' texture references as the file gives them: a path relative to the model's folder, or
    // "*<n>" for an embedded texture.
    std::string diffuseTexture;
    std::string normalTexture;
};

// A texture inside the model file: compressed image bytes (an image file's), or RGBA8 texels (rows from
// the bottom) when the file stores them plain.
struct ModelEmbeddedTexture
{
    std::string name;
    std::string kindHint;
    std::vector<uint8_t> bytes;
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> rgba;
};

template<class T>
struct ModelKey
{
    double time = 0.0;
    T value;
};

enum class ModelKeyInterpolation : int32_t
{
    Linear,
    Step
};

// The keys of one node in one take, in seconds; each list may have keys of its own times, or none.
struct ModelChannel
{
    std::string node;
    std::vector<ModelKey<Vector3f>> positions;
    std::vector<ModelKey<Quaternionf>> rotations;
    std::vector<ModelKey<Vector3f>> scales;
    ModelKeyInterpolation interpolation = ModelKeyInterpolation::Linear;
};

// The blend-shape weights of the meshes of one node: per key one weight per shape of each of them.
struct ModelMorphChannel
{
    std::string node;
    std::vector<double> times;
    // Key k's weight of shape s is weights[k * shapeCount + s].
    std::vector<float> weights;
    int32_t shapeCount = 0;
};

struct ModelAnimation
{
    std::string name;
    double duration = 0.0;
    std::vector<ModelChannel> channels;
    std::vector<ModelMorphChannel> morphs;
};

struct ImportedModel
{
    std::vector<ModelNode> nodes;
    std::vector<ModelMesh> meshes;
    std::vector<ModelMaterial> materials;
    std::vector<ModelEmbeddedTexture> textures;
    std::vector<ModelAnimation> animations;
    // What the importer dropped that the player cannot take (points and lines), for the writer's notes.
    std::vector<std::string> notes;
};

// The model of a file, read by the importer in a child process that has `timeoutSeconds` to finish.
// False, with the reason (the importer's message, or that it crashed or ran out of time), when the file
// cannot be read.
bool ImportModelFile(const std::string& path, ImportedModel& out, std::string& reason, int timeoutSeconds = 60);

// The importer in this process: what the child runs.
bool ImportModelHere(const std::string& path, ImportedModel& out, std::string& reason);

// The model as bytes and back; reading checks every count against the bytes it has.
std::vector<uint8_t> StoreImportedModel(const ImportedModel& model);
bool LoadImportedModel(const uint8_t* bytes, size_t size, ImportedModel& out);
