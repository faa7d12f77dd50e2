#include "Tools/SerializedFileWriter/Rendering/MeshRendererDescription.h"

#include <algorithm>
#include <map>
#include <sstream>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Filters/Deformation/SkinnedMeshRenderer.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Filters/Misc/MeshFilter.h"
#include "Runtime/Filters/Misc/MeshRenderer.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Shaders/Material.h"
#include "Tools/SerializedFileWriter/Meshes/PrimitiveMeshes.h"
#include "Tools/SerializedFileWriter/Scene/DescriptionWords.h"
#include "Tools/SerializedFileWriter/Scene/SceneKeywords.h"
#include "Tools/SerializedFileWriter/FileFormat/SerializedFileWriter.h"

namespace
{
std::string NotADescribedMaterial(const std::string& name) { return "the material \"" + name + "\" is not a material of the description"; }

bool ParseMeshFilter(SceneParseContext& context, SceneLine& line, std::string& reason)
{
    SceneObjectDescription& object = context.CurrentObject();
    SceneMeshRendererDescription& renderer = object.Part<SceneMeshRendererDescription>();
    std::string shape, extra;
    PrimitiveShape found;
    if (!renderer.meshShape.empty())
        return reason = "\"" + object.name + "\" has a mesh filter already", false;
    if (!(line.words >> shape) || (line.words >> extra) || !FindPrimitiveShape(shape, found))
        return reason = "meshfilter needs one shape: cube, sphere, capsule, cylinder, plane or quad", false;
    renderer.meshShape = shape;
    return true;
}

bool ParseMeshRenderer(SceneParseContext& context, SceneLine& line, std::string& reason)
{
    SceneObjectDescription& object = context.CurrentObject();
    SceneMeshRendererDescription& renderer = object.Part<SceneMeshRendererDescription>();
    if (renderer.hasMeshRenderer)
        return reason = "\"" + object.name + "\" has a mesh renderer already", false;
    renderer.hasMeshRenderer = true;
    for (std::string material; line.words >> material;)
    {
        renderer.materials.push_back(material);
        context.RequireName("material", material, NotADescribedMaterial(material));
    }
    return true;
}

bool ParseLightmap(SceneParseContext& context, SceneLine& line, std::string& reason)
{
    SceneMeshRendererDescription& renderer = context.CurrentObject().Part<SceneMeshRendererDescription>();
    int index = -1;
    std::string word;
    line.words >> word;
    std::istringstream indexWord(word);
    if (!ParseDescriptionInts(indexWord, 0, 253, {&index}))
        return reason = "lightmap needs a lightmap index from 0 to 253", false;
    std::string rest;
    std::getline(line.words, rest);
    std::istringstream scaleOffset(rest);
    float* st = renderer.lightmapScaleOffset;
    if (rest.find_first_not_of(" \t") != std::string::npos && !ParseDescriptionFloats(scaleOffset, {&st[0], &st[1], &st[2], &st[3]}))
        return reason = "lightmap's scale and offset are four finite numbers: scale x, scale y, offset x, offset y", false;
    renderer.lightmapIndex = index;
    return true;
}

bool ParseSkinnedMeshRenderer(SceneParseContext& context, SceneLine& line, std::string& reason)
{
    SceneObjectDescription& object = context.CurrentObject();
    SceneSkinnedMeshRendererDescription& skinned = object.Part<SceneSkinnedMeshRendererDescription>();
    if (skinned.hasSkinnedMeshRenderer)
        return reason = "\"" + object.name + "\" has a skinned mesh renderer already", false;
    skinned.hasSkinnedMeshRenderer = true;
    std::vector<std::string>* list = nullptr;
    for (std::string word; line.words >> word;)
    {
        if (word == "bones")
            list = &skinned.bones;
        else if (word == "materials")
            list = &skinned.materials;
        else if (word == "root")
        {
            if (!(line.words >> skinned.rootBone))
                return reason = "root needs a bone name", false;
            list = nullptr;
        }
        else if (list == nullptr)
            return reason = "skinnedmeshrenderer: \"" + word + "\" follows neither bones nor materials", false;
        else
            list->push_back(word);
    }
    if (skinned.bones.empty())
        return reason = "skinnedmeshrenderer needs at least one bone", false;
    // Bones may be described after the renderers that use them.
    std::vector<std::string> named = skinned.bones;
    if (!skinned.rootBone.empty())
        named.push_back(skinned.rootBone);
    for (const std::string& bone : named)
        context.RequireName(kSceneGameObjectBlock, bone, "the bone \"" + bone + "\" is not a game object of the description");
    for (const std::string& material : skinned.materials)
        context.RequireName("material", material, NotADescribedMaterial(material));
    return true;
}

// The primitive meshes made for a description, one per shape.
struct PrimitiveMeshesMade
{
    std::map<std::string, Mesh*> meshes;
};

bool WriteMeshFilter(SceneWriteContext& context, const SceneObjectDescription& description, Nerin::GameObject& go, std::string& error)
{
    const std::string& shapeName = description.Part<SceneMeshRendererDescription>().meshShape;
    if (shapeName.empty())
        return true;
    Mesh*& mesh = context.state.Get<PrimitiveMeshesMade>().meshes[shapeName];
    if (mesh == nullptr)
    {
        PrimitiveShape shape = PrimitiveShape::Cube;
        FindPrimitiveShape(shapeName, shape);
        mesh = MakePrimitiveMesh(shape);
        context.target.sceneObjects.push_back(mesh);
        if (!AddToSceneFile(context.file, *mesh, "the " + shapeName + " mesh", error))
            return false;
    }
    MeshFilter* filter = static_cast<MeshFilter*>(AddSceneComponent(go, ClassID(MeshFilter), error));
    if (filter == nullptr)
        return false;
    filter->SetSharedMesh(PPtr<Mesh>(mesh));
    return AddToSceneFile(context.file, *filter, "the mesh filter of \"" + description.name + "\"", error);
}

bool WriteMeshRenderer(SceneWriteContext& context, const SceneObjectDescription& description, Nerin::GameObject& go, std::string& error)
{
    const SceneMeshRendererDescription& settings = description.Part<SceneMeshRendererDescription>();
    if (!settings.hasMeshRenderer)
        return true;
    MeshRenderer* renderer = static_cast<MeshRenderer*>(AddSceneComponent(go, ClassID(MeshRenderer), error));
    if (renderer == nullptr)
        return false;
    const SceneMaterialIDs& materials = context.assetIDs["material"];
    renderer->SetMaterialCount(int(settings.materials.size()));
    for (size_t i = 0; i < settings.materials.size(); ++i)
    {
        SceneMaterialIDs::const_iterator found = materials.find(settings.materials[i]);
        if (found == materials.end())
            return error = "the material \"" + settings.materials[i] + "\" of \"" + description.name + "\" has not been made", false;
        renderer->SetMaterial(PPtr<Nerin::Material>(found->second), int(i));
    }
    if (settings.lightmapIndex >= 0)
    {
        const float* st = settings.lightmapScaleOffset;
        renderer->SetLightmapIndexInt(settings.lightmapIndex);
        renderer->SetLightmapST(Vector4f(st[0], st[1], st[2], st[3]));
    }
    return AddToSceneFile(context.file, *renderer, "the mesh renderer of \"" + description.name + "\"", error);
}

// The bar of a skinned renderer: along the renderer's local y axis, one unit per bone, a ring of four
// vertices every half unit weighted between the bones below and above it; bind pose b takes the
// renderer's local space into bone b's as the description places them.
Mesh* MakeSkinnedBarMesh(Transform& owner, const std::vector<Transform*>& bones)
{
    Mesh* mesh = CreateObjectFromCode<Mesh>();
    mesh->SetName("Skinned bar");
    const int boneCount = int(bones.size());
    const int rings = 2 * boneCount + 1;
    const float corners[4][2] = {{-0.25F, -0.25F}, {0.25F, -0.25F}, {0.25F, 0.25F}, {-0.25F, 0.25F}};
    std::vector<Vector3f> positions, normals;
    std::vector<Vector4f> tangents;
    std::vector<Vector2f> uvs;
    std::vector<BoneInfluence> skin;
    for (int r = 0; r < rings; ++r)
    {
        const float y = 0.5F * float(r);
        for (int c = 0; c < 4; ++c)
        {
            positions.push_back(Vector3f(corners[c][0], y, corners[c][1]));
            normals.push_back(Normalize(Vector3f(corners[c][0], 0.0F, corners[c][1])));
            tangents.push_back(Vector4f(0.0F, 1.0F, 0.0F, 1.0F));
            uvs.push_back(Vector2f(float(c) / 4.0F, y / float(boneCount)));
            const int below = std::min(int(y), boneCount - 1);
            const int above = std::min(below + 1, boneCount - 1);
            const float t = std::min(y - float(below), 1.0F);
            BoneInfluence influence;
            influence.boneIndex[0] = below;
            influence.boneIndex[1] = above;
            influence.weight[0] = above == below ? 1.0F : 1.0F - t;
            influence.weight[1] = above == below ? 0.0F : t;
            skin.push_back(influence);
        }
    }
    std::vector<uint16_t> triangles;
    for (int r = 0; r + 1 < rings; ++r)
        for (int c = 0; c < 4; ++c)
        {
            const uint16_t a = uint16_t(4 * r + c), b = uint16_t(4 * r + (c + 1) % 4);
            const uint16_t quad[6] = {a, uint16_t(a + 4), uint16_t(b + 4), a, uint16_t(b + 4), b};
            triangles.insert(triangles.end(), quad, quad + 6);
        }
    mesh->SetVertices(positions.data(), int(positions.size()));
    mesh->SetNormals(normals.data(), int(normals.size()));
    mesh->SetTangents(tangents.data(), int(tangents.size()));
    mesh->SetUv(0, uvs.data(), int(uvs.size()));
    mesh->SetIndices(triangles.data(), int(triangles.size()), 0, kPrimitiveTriangles);
    mesh->SetBoneWeights(skin.data(), int(skin.size()));
    std::vector<Matrix4x4f> bindPoses;
    const Matrix4x4f ownerToWorld = owner.GetLocalToWorldMatrix();
    for (Transform* bone : bones)
        bindPoses.push_back(bone->GetWorldToLocalMatrix() * ownerToWorld);
    mesh->SetBindposes(bindPoses.data(), int(bindPoses.size()));
    return mesh;
}

bool WriteSkinnedMeshRenderer(SceneWriteContext& context, const SceneObjectDescription& description, std::string& error)
{
    const SceneSkinnedMeshRendererDescription& settings = description.Part<SceneSkinnedMeshRendererDescription>();
    auto find = [&](const std::string& name) -> Transform* {
        std::map<std::string, Transform*>::const_iterator found = context.transforms.find(name);
        return found != context.transforms.end() ? found->second : nullptr;
    };
    Transform* owner = find(description.name);
    std::vector<Transform*> bones;
    for (const std::string& name : settings.bones)
        bones.push_back(find(name));
    if (owner == nullptr || std::find(bones.begin(), bones.end(), nullptr) != bones.end() ||
        (!settings.rootBone.empty() && find(settings.rootBone) == nullptr))
        return error = "a bone of the skinned mesh renderer of \"" + description.name + "\" has not been made", false;
    Mesh* mesh = MakeSkinnedBarMesh(*owner, bones);
    context.target.sceneObjects.push_back(mesh);
    if (!AddToSceneFile(context.file, *mesh, "the skinned bar mesh of \"" + description.name + "\"", error))
        return false;
    std::string reason;
    SkinnedMeshRenderer* renderer =
        static_cast<SkinnedMeshRenderer*>(AddComponentUnchecked(owner->GetGameObject(), ClassID(SkinnedMeshRenderer), nullptr, &reason));
    if (renderer == nullptr)
        return error = "could not give \"" + description.name + "\" a SkinnedMeshRenderer: " + reason, false;
    SkinnedMeshRenderer::BoneArray boneReferences;
    for (Transform* bone : bones)
        boneReferences.push_back(PPtr<Transform>(bone));
    renderer->Setup(mesh, boneReferences);
    if (!settings.rootBone.empty())
        renderer->SetRootBone(PPtr<Transform>(find(settings.rootBone)));
    const SceneMaterialIDs& materials = context.assetIDs["material"];
    renderer->SetMaterialCount(int(settings.materials.size()));
    for (size_t i = 0; i < settings.materials.size(); ++i)
    {
        SceneMaterialIDs::const_iterator found = materials.find(settings.materials[i]);
        if (found == materials.end())
            return error = "the material \"" + settings.materials[i] + "\" of \"" + description.name + "\" has not been made", false;
        renderer->SetMaterial(PPtr<Nerin::Material>(found->second), int(i));
    }
    return AddToSceneFile(context.file, *renderer, "the skinned mesh renderer of \"" + description.name + "\"", error);
}

// Skinned renderers once every bone is placed.
bool WriteSkinnedMeshRenderers(SceneWriteContext& context, std::string& error)
{
    for (const SceneObjectDescription& description : context.scene)
        if (description.Part<SceneSkinnedMeshRendererDescription>().hasSkinnedMeshRenderer && !WriteSkinnedMeshRenderer(context, description, error))
            return false;
    return true;
}

const SceneAreaRegistration kMeshRendererArea({"meshrenderer",
    {
        {kSceneGameObjectBlock, "meshfilter", "<cube|sphere|capsule|cylinder|plane|quad>",
         "a mesh filter holding the primitive mesh of that shape, made once per file", ParseMeshFilter, "MeshFilter"},
        {kSceneGameObjectBlock, "meshrenderer", "[<material>...]",
         "a mesh renderer with one slot per material named, each a material of the description", ParseMeshRenderer, "MeshRenderer"},
        {kSceneGameObjectBlock, "lightmap", "<index> [<scale x> <scale y> <offset x> <offset y>]",
         "the mesh renderer draws lit by lightmap <index> of the level's \"lightmaps\" block, read at its mesh's second UV "
         "set (the first when it has none) through the scale and offset (default 1 1 0 0)",
         ParseLightmap},
        {kSceneGameObjectBlock, "skinnedmeshrenderer", "bones <bone>... [root <bone>] [materials <material>...]",
         "a skinned mesh renderer over the bones named (game objects of the description, in bind-pose order) with a bar "
         "mesh of its own: 0.5 by 0.5 across, along the game object's local y axis from 0 to the number of bones, a ring of "
         "four vertices every half unit, each ring weighted between the bones below and above its height; the bind poses "
         "are taken from the bones as the description places them",
         ParseSkinnedMeshRenderer, "SkinnedMeshRenderer"},
    },
    {
        {SceneWritePhase::GameObject, 300, nullptr, WriteMeshFilter},
        {SceneWritePhase::GameObject, 400, nullptr, WriteMeshRenderer},
        {SceneWritePhase::Level, 100, WriteSkinnedMeshRenderers, nullptr},
    }});
}
