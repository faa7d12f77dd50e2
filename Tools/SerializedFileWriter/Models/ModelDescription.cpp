#include "Tools/SerializedFileWriter/Models/ModelDescription.h"

// Sections:
//   Parsing
//   Materials and textures
//   Meshes
//   Bounds and clips
//   Animator assets
//   Game objects

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <set>

#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/TableOfStrings.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Dynamics/MeshCollider.h"
#include "Runtime/Filters/Deformation/SkinnedMeshRenderer.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Filters/Misc/MeshFilter.h"
#include "Runtime/Filters/Misc/MeshRenderer.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/gaitrix/animation/Avatar.h"
#include "Runtime/gaitrix/skeleton/Skeleton.h"
#include "Tools/SerializedFileWriter/Animation/AnimatorDescription.h"
#include "Tools/SerializedFileWriter/Assets/SceneAssets.h"
#include "Tools/SerializedFileWriter/FileFormat/SerializedFileWriter.h"
#include "Tools/SerializedFileWriter/Images/ImageFiles.h"
#include "Tools/SerializedFileWriter/Images/TextureImages.h"
#include "Tools/SerializedFileWriter/Models/ModelImport.h"
#include "Tools/SerializedFileWriter/Models/ModelPose.h"
#include "Tools/SerializedFileWriter/Scene/SceneKeywords.h"

namespace
{
const uint32_t kMaxMeshVertices = 65535;
// Rotation keys further apart than this get keys between them (radians of the quaternions' angle).
const double kLargestKeyTurn = 5.0 * 3.14159265358979 / 180.0;
// Samples of a take for the bounds of its skinned meshes.
const int kBoundsSamplesPerTake = 64;

std::string PathIn(const std::string& folder, const std::string& file)
{
    return folder.empty() || (!file.empty() && file[0] == '/') ? file : folder + "/" + file;
}

// One part of a node's geometry: a mesh of the model's, whole (all its vertices, as the file has them),
// or a run of its triangles with the vertices they use when it is larger than one mesh takes.
struct MeshChunk
{
    int32_t mesh = 0;
    // Vertex indices of the model's mesh, in the chunk's order.
    std::vector<uint32_t> vertices;
    // Triangles in the chunk's vertex indices.
    std::vector<uint32_t> triangles;
};

// A mesh as written: its chunks and what its renderer needs.
struct WrittenMesh
{
    Mesh* mesh = nullptr;
    // The model's material of each submesh.
    std::vector<int32_t> materials;
    // Bone nodes (empty: the renderer's own) and their bind poses, in the mesh's bone order.
    std::vector<ModelBone> bones;
    std::vector<std::string> shapeNames;
    std::vector<MeshChunk> chunks;
};

// What is made of one model file, once for every game object that names it.
struct ModelAssets
{
    ImportedModel model;
    std::string path;
    std::string folder;
    bool materialsMade = false;
    std::vector<Nerin::Material*> materials;
    // By the node's mesh list.
    std::map<std::vector<int32_t>, std::vector<WrittenMesh>> meshes;
    std::vector<AnimationClip*> legacyClips;
    bool legacyMade = false;
    Avatar* avatar = nullptr;
    AnimatorController* controller = nullptr;
};

// The standard shaders made for a description written without a folder's shaders.
struct ModelShaders
{
    std::map<std::string, Shader*> byName;
};

struct ModelsMade
{
    std::map<std::string, std::shared_ptr<ModelAssets>> byPath;
    std::map<std::string, Texture2D*> textures;
    // The textures with texels that are not fully opaque.
    std::set<Texture2D*> seeThrough;
};

// ---- Parsing

bool ParseModel(SceneParseContext& context, SceneLine& line, std::string& reason)
{
    SceneObjectDescription& object = context.CurrentObject();
    SceneModelDescription& model = object.Part<SceneModelDescription>();
    if (!model.file.empty())
        return reason = "\"" + object.name + "\" has a model already", false;
    if (!(line.words >> model.file))
        return reason = "model needs a file", false;
    model.line = line.number;
    for (std::string word; line.words >> word;)
    {
        if (word == "animator")
            model.animator = true;
        else if (word == "collider")
            model.collider = true;
        else if (word == "convex" && model.collider)
            model.convex = true;
        else
            return reason = "model takes a file, then animator and collider [convex]", false;
    }
    return true;
}

// ---- Materials and textures

// Assets made from code: materials, textures and shaders as the player's class makes them, reset and
// not awoken (a shader awoken without its text would be parsed empty); the others awoken.
template<class T>
T* MakeObject(SceneWriteContext& context)
{
    T* object = nullptr;
    if constexpr (std::is_same_v<T, Nerin::Material> || std::is_same_v<T, Texture2D> || std::is_same_v<T, Shader>)
    {
        Object* produced = Object::Produce(T::GetClassIDStatic(), 0, kMemBaseObject, kObjectCreateDefault);
        object = static_cast<T*>(produced);
        object->Reset();
    }
    else
        object = CreateObjectFromCode<T>(kDefaultAwakeFromLoad);
    context.target.sceneObjects.push_back(object);
    return object;
}

// --- textures and materials ---

Texture2D* FindTexture(SceneWriteContext& context, ModelAssets& assets, const std::string& reference, bool normalMap)
{
    if (reference.empty())
        return nullptr;
    ModelsMade& made = context.state.Get<ModelsMade>();
    std::string reason;
    DecodedImage image;
    std::string key;
    bool decoded = false;
    const ModelEmbeddedTexture* embedded = nullptr;
    for (const ModelEmbeddedTexture& texture : assets.model.textures)
        if (texture.name == reference ||
            (reference.size() > 1 && reference[0] == '*' && &texture - assets.model.textures.data() == std::atol(reference.c_str() + 1)))
            embedded = &texture;
    if (embedded != nullptr)
    {
        key = assets.path + "|" + reference;
        if (made.textures.count(key + (normalMap ? "|normal" : "")))
            return made.textures[key + (normalMap ? "|normal" : "")];
        if (!embedded->rgba.empty())
        {
            image.width = embedded->width;
            image.height = embedded->height;
            image.rgba = embedded->rgba;
            decoded = image.width > 0 && image.height > 0 && image.width <= kLargestImageSide && image.height <= kLargestImageSide;
            reason = "its size is beyond the textures the writer makes";
        }
        else
            decoded = DecodeImage(embedded->bytes.data(), embedded->bytes.size(), "embedded." + embedded->kindHint, image, reason);
    }
    else
    {
        std::string file = reference;
        std::replace(file.begin(), file.end(), '\\', '/');
        if (file.compare(0, 7, "file://") == 0)
            file = file.substr(7);
        std::string path = PathIn(assets.folder, file);
        std::error_code ignored;
        if (!std::filesystem::is_regular_file(path, ignored))
        {
            // Tools often store the path of the machine the model was made on, in the case of a file
            // system that ignores it: the file of that name beside the model, in any case.
            const std::string name = std::filesystem::path(file).filename().string();
            const std::string beside = PathIn(assets.folder, name);
            if (std::filesystem::is_regular_file(beside, ignored))
                path = beside;
            else
                for (const auto& entry : std::filesystem::directory_iterator(assets.folder.empty() ? "." : assets.folder, ignored))
                {
                    const std::string candidate = entry.path().filename().string();
                    if (candidate.size() == name.size() &&
                        std::equal(candidate.begin(), candidate.end(), name.begin(), [](char a, char b) { return std::tolower((unsigned char)a) == std::tolower((unsigned char)b); }))
                    {
                        path = entry.path().string();
                        break;
                    }
                }
        }
        key = path;
        if (made.textures.count(key + (normalMap ? "|normal" : "")))
            return made.textures[key + (normalMap ? "|normal" : "")];
        decoded = DecodeImageFile(path, image, reason);
    }
    Texture2D*& slot = made.textures[key + (normalMap ? "|normal" : "")];
    if (!decoded)
    {
        std::fprintf(stderr, "warning: %s: the texture \"%s\" cannot be used: %s\n", assets.path.c_str(), reference.c_str(), reason.c_str());
        return slot = nullptr;
    }
    Texture2D* texture = MakeObject<Texture2D>(context);
    texture->SetName(std::filesystem::path(reference).stem().string().c_str());
    ImageTextureSettings settings;
    settings.normalMap = normalMap;
    std::string error;
    if (!FillTextureFromImage(*texture, image, settings, error) || context.file.AddObject(*texture) == 0)
    {
        std::fprintf(stderr, "warning: %s: the texture \"%s\" cannot be stored: %s\n", assets.path.c_str(), reference.c_str(), error.c_str());
        return slot = nullptr;
    }
    for (size_t i = 3; i < image.rgba.size(); i += 4)
        if (image.rgba[i] != 255)
        {
            made.seeThrough.insert(texture);
            break;
        }
    return slot = texture;
}

// The standard shader of that name, made once for the folder's descriptions.
Shader* StandardShader(SceneWriteContext& context, const std::string& name, std::string& error)
{
    std::map<std::string, Shader*>& shaders = context.target.shaders != nullptr ? *context.target.shaders : context.state.Get<ModelShaders>().byName;
    Shader*& shader = shaders["standard shader " + name];
    if (shader != nullptr)
        return shader;
    const char* text = StandardShaderText(name);
    if (text == nullptr)
        return error = "the standard shader \"" + name + "\" is not in this writer", nullptr;
    shader = static_cast<Shader*>(Object::Produce(ClassID(Shader), 0, kMemBaseObject, kObjectCreateDefault));
    context.target.assets.push_back(shader);
    shader->Reset();
    shader->SetScriptDontDirty(text);
    // A level's shaders lie in its shared assets, one for the folder.
    SerializedFileBuilder* into = &context.file;
    if (context.target.folder != nullptr && SharedAssetsFileOfLevel(context.file.GetPathName()) != context.file.GetPathName())
        into = &context.target.folder->AddFile(SharedAssetsFileOfLevel(context.file.GetPathName()));
    if (into->AddObject(*shader) == 0)
        return error = "could not add the shader \"" + name + "\" to " + into->GetPathName(), nullptr;
    return shader;
}

// The standard shader nearest to what the file draws: alpha tested for an alpha mask, blended for a
// blending mode, an opacity or a colour's alpha below 1, or a texture with see-through texels where the
// file does not say how its alpha is used; bumped with a normal map that could be read; specular with a
// specular colour that is not black.
std::string StandardShaderName(const ModelMaterial& source, bool bumped, bool seeThroughTexture)
{
    std::string name;
    if (source.cutoff >= 0.0F && !source.blends)
        name = "Transparent/Cutout/";
    else if (source.blends || source.opacity < 1.0F || source.diffuse.a < 1.0F || (seeThroughTexture && !source.alphaStated))
        name = "Transparent/";
    if (bumped)
        name += "Bumped ";
    const float kDarkest = 1.0F / 255.0F;
    const bool specular = source.specular.r > kDarkest || source.specular.g > kDarkest || source.specular.b > kDarkest;
    return name + (specular ? "Specular" : "Diffuse");
}

bool MakeMaterials(SceneWriteContext& context, ModelAssets& assets, std::string& error)
{
    if (assets.materialsMade)
        return true;
    assets.materialsMade = true;
    const std::set<Texture2D*>& seeThrough = context.state.Get<ModelsMade>().seeThrough;
    for (const ModelMaterial& source : assets.model.materials)
    {
        Texture2D* diffuse = FindTexture(context, assets, source.diffuseTexture, false);
        Texture2D* normal = FindTexture(context, assets, source.normalTexture, true);
        Shader* shader = StandardShader(context, StandardShaderName(source, normal != nullptr, diffuse != nullptr && seeThrough.count(diffuse) != 0), error);
        if (shader == nullptr)
            return false;
        Nerin::Material* material = MakeObject<Nerin::Material>(context);
        material->SetName(source.name.empty() ? "Material" : source.name.c_str());
        material->SetShader(shader);
        NerinPropertySheet& saved = material->GetSavedProperties();
        saved.Clear();
        saved.m_Colors[Tintcraft::FastPropertyName("_Color")] =
            ColorRGBAf(source.diffuse.r, source.diffuse.g, source.diffuse.b, source.diffuse.a * source.opacity);
        saved.m_Colors[Tintcraft::FastPropertyName("_SpecColor")] = source.specular;
        // The file's shininess is a specular exponent; the standard shaders' runs 0.03 to 1 of 128.
        saved.m_Floats[Tintcraft::FastPropertyName("_Shininess")] = std::clamp(source.shininess / 128.0F, 0.03F, 1.0F);
        if (source.cutoff >= 0.0F)
            saved.m_Floats[Tintcraft::FastPropertyName("_Cutoff")] = source.cutoff;
        if (diffuse != nullptr)
            saved.m_TexEnvs[Tintcraft::FastPropertyName("_MainTex")].m_Texture = diffuse;
        if (normal != nullptr)
            saved.m_TexEnvs[Tintcraft::FastPropertyName("_BumpMap")].m_Texture = normal;
        if (!AddToSceneFile(context.file, *material, "the material \"" + source.name + "\" of " + assets.path, error))
            return false;
        assets.materials.push_back(material);
    }
    return true;
}

// --- meshes ---

// ---- Meshes

std::vector<MeshChunk> ChunksOf(const ModelMesh& mesh, int32_t index)
{
    std::vector<MeshChunk> chunks;
    if (mesh.positions.size() <= kMaxMeshVertices)
    {
        MeshChunk& whole = chunks.emplace_back();
        whole.mesh = index;
        whole.vertices.resize(mesh.positions.size());
        for (uint32_t v = 0; v < whole.vertices.size(); ++v)
            whole.vertices[v] = v;
        whole.triangles = mesh.triangles;
        return chunks;
    }
    std::vector<int64_t> remap(mesh.positions.size(), -1);
    for (size_t t = 0; t + 2 < mesh.triangles.size(); t += 3)
    {
        if (chunks.empty() || chunks.back().vertices.size() + 3 > kMaxMeshVertices)
        {
            for (uint32_t v : chunks.empty() ? std::vector<uint32_t>() : chunks.back().vertices)
                remap[v] = -1;
            chunks.emplace_back().mesh = index;
        }
        MeshChunk& chunk = chunks.back();
        for (int corner = 0; corner < 3; ++corner)
        {
            const uint32_t v = mesh.triangles[t + size_t(corner)];
            if (remap[v] < 0)
            {
                remap[v] = int64_t(chunk.vertices.size());
                chunk.vertices.push_back(v);
            }
            chunk.triangles.push_back(uint32_t(remap[v]));
        }
    }
    return chunks;
}

// Tangents of a chunk from its UVs, for a normal map: per triangle, then orthogonalised against the normal.
std::vector<Vector4f> ComputeTangents(const ModelMesh& mesh, const MeshChunk& chunk)
{
    const size_t count = chunk.vertices.size();
    std::vector<Vector3f> tan(count, Vector3f(0, 0, 0)), bitan(count, Vector3f(0, 0, 0));
    for (size_t t = 0; t + 2 < chunk.triangles.size(); t += 3)
    {
        const uint32_t i[3] = {chunk.triangles[t], chunk.triangles[t + 1], chunk.triangles[t + 2]};
        const Vector3f& p0 = mesh.positions[chunk.vertices[i[0]]];
        const Vector2f& w0 = mesh.uv0[chunk.vertices[i[0]]];
        const Vector3f e1 = mesh.positions[chunk.vertices[i[1]]] - p0, e2 = mesh.positions[chunk.vertices[i[2]]] - p0;
        const Vector2f d1 = mesh.uv0[chunk.vertices[i[1]]] - w0, d2 = mesh.uv0[chunk.vertices[i[2]]] - w0;
        const float det = d1.x * d2.y - d2.x * d1.y;
        if (std::fabs(det) < 1e-12F)
            continue;
        const float r = 1.0F / det;
        const Vector3f s = (e1 * d2.y - e2 * d1.y) * r, u = (e2 * d1.x - e1 * d2.x) * r;
        for (uint32_t v : i)
        {
            tan[v] += s;
            bitan[v] += u;
        }
    }
    std::vector<Vector4f> out(count);
    for (size_t v = 0; v < count; ++v)
    {
        const Vector3f n = mesh.normals.empty() ? Vector3f(0, 1, 0) : mesh.normals[chunk.vertices[v]];
        Vector3f t = tan[v] - n * Dot(n, tan[v]);
        const float length = Magnitude(t);
        t = length > 1e-12F ? t / length : (std::fabs(n.x) < 0.9F ? Normalize(Cross(n, Vector3f(1, 0, 0))) : Normalize(Cross(n, Vector3f(0, 1, 0))));
        out[v] = Vector4f(t.x, t.y, t.z, Dot(Cross(n, t), bitan[v]) < 0.0F ? -1.0F : 1.0F);
    }
    return out;
}

bool SameBone(const ModelBone& a, const ModelBone& b)
{
    if (a.node != b.node)
        return false;
    for (int i = 0; i < 16; ++i)
        if (a.bindPose[i] != b.bindPose[i])
            return false;
    return true;
}

Mesh* BuildMesh(const ModelAssets& assets, WrittenMesh& written, const std::string& name)
{
    const ImportedModel& model = assets.model;
    bool normals = true, uv0 = false, uv1 = false, colors = false, tangents = false, skinned = false;
    size_t shapes = 0, vertexCount = 0;
    for (const MeshChunk& chunk : written.chunks)
    {
        const ModelMesh& mesh = model.meshes[size_t(chunk.mesh)];
        normals = normals && !mesh.normals.empty();
        uv0 = uv0 || !mesh.uv0.empty();
        uv1 = uv1 || !mesh.uv1.empty();
        colors = colors || !mesh.colors.empty();
        const ModelMaterial& material = model.materials[size_t(mesh.material)];
        tangents = tangents || !mesh.tangents.empty() || (!material.normalTexture.empty() && !mesh.uv0.empty());
        skinned = skinned || !mesh.bones.empty();
        shapes = std::max(shapes, mesh.shapes.size());
        vertexCount += chunk.vertices.size();
    }
    std::vector<Vector3f> positions, normal;
    std::vector<Vector4f> tangent;
    std::vector<Vector2f> uvs[2];
    std::vector<ColorRGBA32> color;
    std::vector<BoneInfluence> influences;
    std::vector<std::vector<Vector3f>> shapePositions(shapes, std::vector<Vector3f>(vertexCount, Vector3f(0, 0, 0)));
    std::vector<std::vector<Vector3f>> shapeNormals(shapes, std::vector<Vector3f>(vertexCount, Vector3f(0, 0, 0)));
    std::vector<bool> shapeHasNormals(shapes, false);
    written.shapeNames.assign(shapes, std::string());
    std::map<int32_t, std::vector<uint32_t>> submeshes;
    for (const MeshChunk& chunk : written.chunks)
    {
        const ModelMesh& mesh = model.meshes[size_t(chunk.mesh)];
        const uint32_t base = uint32_t(positions.size());
        const std::vector<Vector4f> computed = tangents && mesh.tangents.empty() && !mesh.uv0.empty() ? ComputeTangents(mesh, chunk) : std::vector<Vector4f>();
        // Bones of this chunk in the mesh's bone list.
        std::vector<int32_t> boneIndex;
        for (const ModelBone& bone : mesh.bones)
        {
            auto found = std::find_if(written.bones.begin(), written.bones.end(), [&](const ModelBone& b) { return SameBone(b, bone); });
            if (found == written.bones.end())
                found = written.bones.insert(written.bones.end(), bone);
            boneIndex.push_back(int32_t(found - written.bones.begin()));
        }
        int32_t own = -1;
        if (skinned && mesh.bones.empty())
        {
            const ModelBone self{std::string(), Matrix4x4f::identity};
            auto found = std::find_if(written.bones.begin(), written.bones.end(), [&](const ModelBone& b) { return SameBone(b, self); });
            if (found == written.bones.end())
                found = written.bones.insert(written.bones.end(), self);
            own = int32_t(found - written.bones.begin());
        }
        for (size_t i = 0; i < chunk.vertices.size(); ++i)
        {
            const uint32_t v = chunk.vertices[i];
            positions.push_back(mesh.positions[v]);
            if (normals)
                normal.push_back(mesh.normals[v]);
            if (tangents)
                tangent.push_back(!mesh.tangents.empty() ? mesh.tangents[v] : !computed.empty() ? computed[i] : Vector4f(1, 0, 0, 1));
            if (uv0)
                uvs[0].push_back(mesh.uv0.empty() ? Vector2f(0, 0) : mesh.uv0[v]);
            if (uv1)
                uvs[1].push_back(mesh.uv1.empty() ? Vector2f(0, 0) : mesh.uv1[v]);
            if (colors)
                color.push_back(mesh.colors.empty() ? ColorRGBA32(255, 255, 255, 255) : mesh.colors[v]);
            if (skinned)
            {
                BoneInfluence influence;
                if (own >= 0 || v >= mesh.influences.size())
                {
                    influence.weight[0] = 1.0F;
                    influence.boneIndex[0] = std::max(own, 0);
                }
                else
                    for (int k = 0; k < 4; ++k)
                    {
                        const ModelInfluence& source = mesh.influences[v];
                        const bool used = source.bone[k] >= 0 && size_t(source.bone[k]) < boneIndex.size();
                        influence.weight[k] = used ? source.weight[k] : 0.0F;
                        influence.boneIndex[k] = used ? boneIndex[size_t(source.bone[k])] : 0;
                    }
                influences.push_back(influence);
            }
            for (size_t s = 0; s < mesh.shapes.size(); ++s)
            {
                const ModelBlendShape& shape = mesh.shapes[s];
                if (v < shape.positions.size())
                    shapePositions[s][base + i] = shape.positions[v];
                if (v < shape.normals.size())
                {
                    shapeNormals[s][base + i] = shape.normals[v];
                    shapeHasNormals[s] = true;
                }
            }
        }
        for (size_t s = 0; s < mesh.shapes.size(); ++s)
            if (written.shapeNames[s].empty())
                written.shapeNames[s] = mesh.shapes[s].name;
        std::vector<uint32_t>& indices = submeshes[mesh.material];
        for (uint32_t index : chunk.triangles)
            indices.push_back(base + index);
    }
    Mesh* mesh = CreateObjectFromCode<Mesh>(kDefaultAwakeFromLoad);
    mesh->SetName(name.c_str());
    mesh->SetVertices(positions.data(), int(positions.size()));
    if (normals)
        mesh->SetNormals(normal.data(), int(normal.size()));
    if (tangents)
        mesh->SetTangents(tangent.data(), int(tangent.size()));
    for (int set = 0; set < 2; ++set)
        if (!uvs[set].empty())
            mesh->SetUv(set, uvs[set].data(), int(uvs[set].size()));
    if (colors)
        mesh->SetColors(color.data(), int(color.size()));
    mesh->SetSubMeshCount(int(submeshes.size()));
    int submesh = 0;
    for (const auto& [material, indices] : submeshes)
    {
        std::vector<uint16_t> narrow(indices.begin(), indices.end());
        mesh->SetIndices(narrow.data(), int(narrow.size()), submesh++, kPrimitiveTriangles);
        written.materials.push_back(material);
    }
    if (skinned)
    {
        mesh->SetBoneWeights(influences.data(), int(influences.size()));
        std::vector<Matrix4x4f> poses;
        for (const ModelBone& bone : written.bones)
            poses.push_back(bone.bindPose);
        mesh->SetBindposes(poses.data(), int(poses.size()));
    }
    if (shapes > 0)
    {
        std::vector<MeshBlendShape> blendShapes(shapes);
        std::vector<MeshBlendShapeVertex>& shared = mesh->GetShapeVertices();
        shared.clear();
        for (size_t s = 0; s < shapes; ++s)
        {
            blendShapes[s].name = written.shapeNames[s];
            blendShapes[s].SetVertices(shapePositions[s], shapeHasNormals[s] ? shapeNormals[s] : std::vector<Vector3f>(), std::vector<Vector3f>(), shared);
        }
        mesh->SwapShapesVector(blendShapes);
    }
    mesh->RecalculateBounds();
    return mesh;
}

// The meshes of a node's mesh list, made once per model.
bool NodeMeshes(SceneWriteContext& context, ModelAssets& assets, const ModelNode& node, std::vector<WrittenMesh>*& out, std::string& error)
{
    auto found = assets.meshes.find(node.meshes);
    if (found != assets.meshes.end())
        return out = &found->second, true;
    std::vector<WrittenMesh>& meshes = assets.meshes[node.meshes];
    for (int32_t index : node.meshes)
        for (MeshChunk& chunk : ChunksOf(assets.model.meshes[size_t(index)], index))
        {
            size_t used = 0;
            if (!meshes.empty())
                for (const MeshChunk& c : meshes.back().chunks)
                    used += c.vertices.size();
            if (meshes.empty() || used + chunk.vertices.size() > kMaxMeshVertices)
                meshes.emplace_back();
            meshes.back().chunks.push_back(std::move(chunk));
        }
    for (size_t m = 0; m < meshes.size(); ++m)
    {
        std::string name = node.name.empty() ? assets.model.meshes[size_t(node.meshes[0])].name : node.name;
        if (m > 0)
            name += " " + std::to_string(m + 1);
        meshes[m].mesh = BuildMesh(assets, meshes[m], name);
        context.target.sceneObjects.push_back(meshes[m].mesh);
        if (!AddToSceneFile(context.file, *meshes[m].mesh, "the mesh \"" + name + "\" of " + assets.path, error))
            return false;
    }
    out = &meshes;
    return true;
}

// --- bounds of skinned meshes ---

// ---- Bounds and clips

// The box of the skinned vertices in the root bone's space over the bind pose and the samples of every take.
AABB SkinnedBounds(const ModelAssets& assets, const WrittenMesh& written, const std::map<std::string, size_t>& nodeByName, size_t ownNode,
                   size_t rootNode)
{
    const ImportedModel& model = assets.model;
    const Mesh& mesh = *written.mesh;
    std::vector<Vector3f> positions(size_t(mesh.GetVertexCount()));
    mesh.ExtractVertexArray(positions.data());
    const std::vector<BoneInfluence>& weights = mesh.GetBoneWeights();
    std::vector<size_t> boneNodes;
    for (const ModelBone& bone : written.bones)
    {
        const auto found = nodeByName.find(bone.node);
        boneNodes.push_back(bone.node.empty() || found == nodeByName.end() ? ownNode : found->second);
    }
    MinMaxAABB box;
    auto add = [&](const std::vector<Matrix4x4f>& global) {
        Matrix4x4f toRoot;
        InvertMatrix4x4_Full(global[rootNode].GetPtr(), toRoot.GetPtr());
        std::vector<Matrix4x4f> skin;
        for (size_t b = 0; b < written.bones.size(); ++b)
            skin.push_back(toRoot * global[boneNodes[b]] * written.bones[b].bindPose);
        for (size_t v = 0; v < positions.size() && v < weights.size(); ++v)
        {
            Vector3f p(0, 0, 0);
            for (int k = 0; k < 4; ++k)
                if (weights[v].weight[k] > 0.0F && size_t(weights[v].boneIndex[k]) < skin.size())
                    p += skin[size_t(weights[v].boneIndex[k])].MultiplyPoint3(positions[v]) * weights[v].weight[k];
            box.Encapsulate(p);
        }
    };
    add(GlobalMatrices(model, PoseModel(model, nullptr, 0.0)));
    for (const ModelAnimation& take : model.animations)
        for (int s = 0; s <= kBoundsSamplesPerTake; ++s)
            add(GlobalMatrices(model, PoseModel(model, &take, take.duration * s / kBoundsSamplesPerTake)));
    return box.IsValid() ? AABB(box) : AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
}

// --- animation ---

std::vector<ModelKey<Quaternionf>> ResampledRotations(const std::vector<ModelKey<Quaternionf>>& keys)
{
    std::vector<ModelKey<Quaternionf>> out;
    for (size_t k = 0; k < keys.size(); ++k)
    {
        Quaternionf q = keys[k].value;
        if (!out.empty())
        {
            const Quaternionf& p = out.back().value;
            if (p.x * q.x + p.y * q.y + p.z * q.z + p.w * q.w < 0.0F)
                q = -q;
            const double dot = std::min(1.0, std::fabs(double(p.x) * q.x + double(p.y) * q.y + double(p.z) * q.z + double(p.w) * q.w));
            const int steps = int(std::ceil(2.0 * std::acos(dot) / kLargestKeyTurn));
            const ModelKey<Quaternionf> from = out.back();
            for (int s = 1; s < steps; ++s)
            {
                const float t = float(s) / float(steps);
                out.push_back({from.time + (keys[k].time - from.time) * t, SlerpShort(from.value, q, t)});
                const Quaternionf& last = out[out.size() - 2].value;
                Quaternionf& now = out.back().value;
                if (last.x * now.x + last.y * now.y + last.z * now.z + last.w * now.w < 0.0F)
                    now = -now;
            }
        }
        out.push_back({keys[k].time, q});
    }
    return out;
}

template<class Curve, class Value>
Curve LinearCurve(const std::vector<ModelKey<Value>>& keys, Value zero)
{
    Curve curve;
    for (size_t k = 0; k < keys.size(); ++k)
    {
        auto slope = [&](size_t a, size_t b) {
            const double span = keys[b].time - keys[a].time;
            return span > 0.0 ? (keys[b].value - keys[a].value) * float(1.0 / span) : zero;
        };
        KeyframeTpl<Value> key(float(keys[k].time), keys[k].value);
        key.inSlope = k > 0 ? slope(k - 1, k) : zero;
        key.outSlope = k + 1 < keys.size() ? slope(k, k + 1) : zero;
        curve.AddKey(key);
    }
    return curve;
}

// The path of each node from the game object holding the model ("Root/Hips/Spine").
std::vector<std::string> NodePaths(const ImportedModel& model)
{
    std::vector<std::string> paths(model.nodes.size());
    for (size_t n = 0; n < model.nodes.size(); ++n)
    {
        const int32_t parent = model.nodes[n].parent;
        paths[n] = parent >= 0 && size_t(parent) < n ? paths[size_t(parent)] + "/" + model.nodes[n].name : model.nodes[n].name;
    }
    return paths;
}

std::map<std::string, size_t> NodesByName(const ImportedModel& model)
{
    std::map<std::string, size_t> byName;
    for (size_t n = 0; n < model.nodes.size(); ++n)
        byName.emplace(model.nodes[n].name, n);
    return byName;
}

bool MakeLegacyClips(SceneWriteContext& context, ModelAssets& assets, std::string& error)
{
    if (assets.legacyMade)
        return true;
    assets.legacyMade = true;
    const ImportedModel& model = assets.model;
    const std::vector<std::string> paths = NodePaths(model);
    const std::map<std::string, size_t> byName = NodesByName(model);
    for (const ModelAnimation& take : model.animations)
    {
        AnimationClip* clip = MakeObject<AnimationClip>(context);
        clip->SetName(take.name.c_str());
        for (const ModelChannel& channel : take.channels)
        {
            const auto node = byName.find(channel.node);
            if (node == byName.end())
                continue;
            const std::string& path = paths[node->second];
            if (!channel.rotations.empty())
                clip->AddRotationCurve(LinearCurve<AnimationCurveQuat>(ResampledRotations(channel.rotations), Quaternionf(0, 0, 0, 0)), path);
            if (!channel.positions.empty())
                clip->AddPositionCurve(LinearCurve<AnimationCurveVec3>(channel.positions, Vector3f(0, 0, 0)), path);
            if (!channel.scales.empty())
                clip->AddScaleCurve(LinearCurve<AnimationCurveVec3>(channel.scales, Vector3f(0, 0, 0)), path);
        }
        for (const ModelMorphChannel& channel : take.morphs)
        {
            const auto node = byName.find(channel.node);
            if (node == byName.end() || model.nodes[node->second].meshes.empty())
                continue;
            std::vector<WrittenMesh>* meshes = nullptr;
            if (!NodeMeshes(context, assets, model.nodes[node->second], meshes, error))
                return false;
            for (size_t m = 0; m < meshes->size(); ++m)
            {
                const std::string path = paths[node->second] + (m == 0 ? std::string() : "/" + model.nodes[node->second].name + " " + std::to_string(m + 1));
                for (int32_t s = 0; s < channel.shapeCount && size_t(s) < (*meshes)[m].shapeNames.size(); ++s)
                {
                    std::vector<ModelKey<float>> keys;
                    for (size_t k = 0; k < channel.times.size(); ++k)
                        keys.push_back({channel.times[k], channel.weights[k * size_t(channel.shapeCount) + size_t(s)]});
                    clip->AddFloatCurve(LinearCurve<AnimationCurve>(keys, 0.0F), path, ClassID(SkinnedMeshRenderer),
                                        "blendShapeWeights[" + std::to_string(s) + "]");
                }
            }
        }
        clip->ClipWasModified();
        if (!AddToSceneFile(context.file, *clip, "the take \"" + take.name + "\" of " + assets.path, error))
            return false;
        assets.legacyClips.push_back(clip);
    }
    return true;
}

// The rate of the take's keys when they lie on a common frame grid of 10 to 240 frames a second (the dense
// clip's samples then fall on the keys, where its straight lines between samples meet the file's); else 60.
double KeyRate(const ModelAnimation& take)
{
    std::vector<double> times;
    for (const ModelChannel& channel : take.channels)
    {
        for (const auto& key : channel.positions)
            times.push_back(key.time);
        for (const auto& key : channel.rotations)
            times.push_back(key.time);
        for (const auto& key : channel.scales)
            times.push_back(key.time);
    }
    std::sort(times.begin(), times.end());
    double step = 0.0;
    for (size_t i = 1; i < times.size(); ++i)
        if (times[i] - times[i - 1] > 1e-6 && (step == 0.0 || times[i] - times[i - 1] < step))
            step = times[i] - times[i - 1];
    if (step <= 0.0 || 1.0 / step < 10.0 || 1.0 / step > 240.0)
        return 60.0;
    for (double time : times)
    {
        const double frames = time / step;
        if (std::fabs(frames - std::round(frames)) > 1e-3)
            return 60.0;
    }
    return 1.0 / step;
}

// ---- Animator assets

// A generic avatar over the game object with the model (node 0) and every node of the model, as the
// model places them; the animator clips bind their curves by the nodes' names.
bool MakeAnimatorAssets(SceneWriteContext& context, ModelAssets& assets, const std::string& ownName, std::string& error)
{
    using namespace gaitrix;
    if (assets.avatar != nullptr)
        return true;
    const ImportedModel& model = assets.model;
    if (model.animations.empty())
        return error = assets.path + " has no take for an animator", false;
    memory::ChainedAllocator allocator(4096);
    const int32_t count = int32_t(model.nodes.size()) + 1;
    skeleton::Skeleton* nodes = skeleton::CreateSkeleton(count, 0, allocator);
    skeleton::SkeletonPose* pose = nodes != nullptr ? skeleton::CreateSkeletonPose(nodes, allocator) : nullptr;
    animation::AvatarConstant* constant = pose != nullptr ? animation::CreateAvatarConstant(nodes, pose, nullptr, allocator) : nullptr;
    if (constant == nullptr)
        return error = "no memory for the avatar of " + assets.path, false;
    TOSVector names;
    nodes->m_Node[0].m_ParentId = -1;
    nodes->m_ID[0] = ProccessString(names, ownName);
    pose->m_X[0] = math::xform();
    for (int32_t i = 1; i < count; ++i)
    {
        const ModelNode& node = model.nodes[size_t(i - 1)];
        nodes->m_Node[i].m_ParentId = node.parent >= 0 ? node.parent + 1 : 0;
        nodes->m_ID[i] = ProccessString(names, node.name);
        pose->m_X[i] = math::xform(math::float4(node.position.x, node.position.y, node.position.z, 0.0F),
                                   math::float4(node.rotation.x, node.rotation.y, node.rotation.z, node.rotation.w),
                                   math::float4(node.scale.x, node.scale.y, node.scale.z, 1.0F));
    }
    Avatar* avatar = MakeObject<Avatar>(context);
    avatar->SetName((std::filesystem::path(assets.path).stem().string() + " Avatar").c_str());
    avatar->SetAsset(constant, names);
    if (!avatar->IsValid())
        return error = "the avatar of " + assets.path + " could not be made", false;
    if (!AddToSceneFile(context.file, *avatar, "the avatar of " + assets.path, error))
        return false;

    std::map<std::string, AnimationClip*> clips;
    SceneAnimatorControllerDescription controller;
    controller.name = std::filesystem::path(assets.path).stem().string() + " Controller";
    SceneAnimatorLayer& layer = controller.layers.emplace_back();
    std::set<std::string> stateNames;
    for (const ModelAnimation& take : model.animations)
    {
        SceneAnimatorClipDescription description;
        description.name = take.name;
        for (int copy = 2; clips.count(description.name); ++copy)
            description.name = take.name + " " + std::to_string(copy);
        description.length = float(std::max(take.duration, 1.0 / 30.0));
        description.sampleRate = float(KeyRate(take));
        for (const ModelChannel& channel : take.channels)
        {
            for (const ModelKey<Quaternionf>& key : ResampledRotations(channel.rotations))
            {
                SceneAnimatorClipKey& made = description.rotationKeys.emplace_back();
                made.object = channel.node;
                made.time = float(key.time);
                made.hasQuaternion = true;
                made.quaternion[0] = key.value.x, made.quaternion[1] = key.value.y, made.quaternion[2] = key.value.z, made.quaternion[3] = key.value.w;
            }
            for (const auto* list : {&channel.positions, &channel.scales})
                for (const ModelKey<Vector3f>& key : *list)
                {
                    SceneAnimatorClipKey& made = (list == &channel.positions ? description.positionKeys : description.scaleKeys).emplace_back();
                    made.object = channel.node;
                    made.time = float(key.time);
                    made.value[0] = key.value.x, made.value[1] = key.value.y, made.value[2] = key.value.z;
                }
        }
        if (description.rotationKeys.empty() && description.positionKeys.empty() && description.scaleKeys.empty())
            continue;
        AnimationClip* clip = MakeAnimatorClip(description, context.target.sceneObjects, error);
        if (clip == nullptr || !AddToSceneFile(context.file, *clip, "the take \"" + take.name + "\" of " + assets.path, error))
            return false;
        clips[description.name] = clip;
        // A dot would name a sub-state machine.
        SceneAnimatorState& state = layer.states.emplace_back();
        state.name = description.name;
        std::replace(state.name.begin(), state.name.end(), '.', '_');
        for (int copy = 2; stateNames.count(state.name); ++copy)
            state.name = description.name + " " + std::to_string(copy);
        stateNames.insert(state.name);
        state.clip = description.name;
    }
    if (layer.states.empty())
        return error = assets.path + " has no take of node keys for an animator", false;
    AnimatorController* made = MakeAnimatorController(controller, clips, context.target.sceneObjects, error);
    if (made == nullptr || !AddToSceneFile(context.file, *made, "the animator controller of " + assets.path, error))
        return false;
    assets.avatar = avatar;
    assets.controller = made;
    return true;
}

// --- the game objects ---

// ---- Game objects

Nerin::GameObject* MakeNodeObject(SceneWriteContext& context, const ModelNode& node, Transform& parent, std::string& error)
{
    Nerin::GameObject* go = CreateGameObject(node.name, "Transform", nullptr);
    if (go == nullptr || go->QueryComponent<Transform>() == nullptr)
        return error = "could not make the game object \"" + node.name + "\"", nullptr;
    context.target.sceneObjects.push_back(go);
    Transform& transform = go->GetComponent<Transform>();
    transform.SetParent(&parent, Transform::kNoSetParentOption);
    transform.SetLocalPosition(node.position);
    transform.SetLocalRotation(node.rotation);
    transform.SetLocalScale(node.scale);
    if (context.file.AddObject(*go) == 0 || context.file.AddObject(transform) == 0)
        return error = "could not add \"" + node.name + "\" to " + context.file.GetPathName(), nullptr;
    return go;
}

bool SetMaterials(Renderer& renderer, const ModelAssets& assets, const WrittenMesh& mesh)
{
    renderer.SetMaterialCount(int(mesh.materials.size()));
    for (size_t i = 0; i < mesh.materials.size(); ++i)
        renderer.SetMaterial(PPtr<Nerin::Material>(assets.materials[size_t(mesh.materials[i])]), int(i));
    return true;
}

// The topmost of the skin's bones: the bone with no other of its bones above it, the first such.
size_t RootBoneNode(const ImportedModel& model, const std::vector<size_t>& boneNodes, size_t fallback)
{
    std::set<size_t> bones(boneNodes.begin(), boneNodes.end());
    for (size_t node : boneNodes)
    {
        bool top = true;
        for (int32_t up = model.nodes[node].parent; up >= 0 && top; up = model.nodes[size_t(up)].parent)
            top = bones.count(size_t(up)) == 0;
        if (top)
            return node;
    }
    return boneNodes.empty() ? fallback : boneNodes[0];
}

bool WriteNodeMeshes(SceneWriteContext& context, ModelAssets& assets, const SceneModelDescription& settings, size_t nodeIndex,
                     const std::vector<Nerin::GameObject*>& nodeObjects, const std::map<std::string, size_t>& byName, std::string& error)
{
    const ImportedModel& model = assets.model;
    const ModelNode& node = model.nodes[nodeIndex];
    std::vector<WrittenMesh>* meshes = nullptr;
    if (!NodeMeshes(context, assets, node, meshes, error))
        return false;
    for (size_t m = 0; m < meshes->size(); ++m)
    {
        const WrittenMesh& written = (*meshes)[m];
        Nerin::GameObject* go = nodeObjects[nodeIndex];
        if (m > 0)
        {
            ModelNode part;
            part.name = node.name + " " + std::to_string(m + 1);
            go = MakeNodeObject(context, part, go->GetComponent<Transform>(), error);
            if (go == nullptr)
                return false;
        }
        const std::string what = "\"" + std::string(go->GetName()) + "\" of " + assets.path;
        const bool skinned = !written.bones.empty() || !written.shapeNames.empty();
        if (!skinned)
        {
            MeshFilter* filter = static_cast<MeshFilter*>(AddSceneComponent(*go, ClassID(MeshFilter), error));
            if (filter == nullptr)
                return false;
            filter->SetSharedMesh(PPtr<Mesh>(written.mesh));
            MeshRenderer* renderer = static_cast<MeshRenderer*>(AddSceneComponent(*go, ClassID(MeshRenderer), error));
            if (renderer == nullptr || !AddToSceneFile(context.file, *filter, "the mesh filter of " + what, error))
                return false;
            SetMaterials(*renderer, assets, written);
            if (!AddToSceneFile(context.file, *renderer, "the mesh renderer of " + what, error))
                return false;
        }
        else
        {
            SkinnedMeshRenderer* renderer = static_cast<SkinnedMeshRenderer*>(AddSceneComponent(*go, ClassID(SkinnedMeshRenderer), error));
            if (renderer == nullptr)
                return false;
            SkinnedMeshRenderer::BoneArray bones;
            std::vector<size_t> boneNodes;
            for (const ModelBone& bone : written.bones)
            {
                const auto found = byName.find(bone.node);
                if (!bone.node.empty() && found == byName.end())
                    return error = assets.path + ": the bone \"" + bone.node + "\" of the mesh of \"" + node.name + "\" is no node of the model", false;
                Transform* transform = bone.node.empty() ? &go->GetComponent<Transform>() : &nodeObjects[found->second]->GetComponent<Transform>();
                bones.push_back(PPtr<Transform>(transform));
                if (!bone.node.empty())
                    boneNodes.push_back(found->second);
            }
            renderer->Setup(written.mesh, bones);
            // As many bones a vertex as the skin uses (1, 2 or 4), whatever the quality level's default.
            int perVertex = 1;
            for (const BoneInfluence& influence : written.mesh->GetBoneWeights())
                for (int k = perVertex; k < 4; ++k)
                    if (influence.weight[k] > 0.0F)
                        perVertex = k + 1;
            renderer->SetQuality(perVertex > 2 ? 4 : perVertex);
            if (!written.bones.empty())
            {
                const size_t root = RootBoneNode(model, boneNodes, nodeIndex);
                renderer->SetRootBone(PPtr<Transform>(&nodeObjects[root]->GetComponent<Transform>()));
                renderer->SetLocalAABB(SkinnedBounds(assets, written, byName, nodeIndex, root));
            }
            else
                renderer->SetLocalAABB(written.mesh->GetBounds());
            SetMaterials(*renderer, assets, written);
            if (!AddToSceneFile(context.file, *renderer, "the skinned mesh renderer of " + what, error))
                return false;
        }
        if (settings.collider)
        {
            MeshCollider* collider = static_cast<MeshCollider*>(AddSceneComponent(*go, ClassID(MeshCollider), error));
            if (collider == nullptr)
                return false;
            collider->SetSharedMesh(PPtr<Mesh>(written.mesh));
            collider->SetConvex(settings.convex);
            if (!AddToSceneFile(context.file, *collider, "the mesh collider of " + what, error))
                return false;
        }
    }
    return true;
}

bool WriteModel(SceneWriteContext& context, const SceneObjectDescription& description, Nerin::GameObject& go, std::string& error)
{
    const SceneModelDescription& settings = description.Part<SceneModelDescription>();
    if (settings.file.empty())
        return true;
    const std::string path = PathIn(context.target.descriptionFolder, settings.file);
    ModelsMade& made = context.state.Get<ModelsMade>();
    std::error_code unresolved;
    const std::filesystem::path resolved = std::filesystem::weakly_canonical(path, unresolved);
    std::shared_ptr<ModelAssets>& slot = made.byPath[unresolved ? path : resolved.string()];
    if (slot == nullptr)
    {
        auto assets = std::make_shared<ModelAssets>();
        assets->path = path;
        assets->folder = std::filesystem::path(path).parent_path().string();
        std::string reason;
        if (!ImportModelFile(path, assets->model, reason))
            return error = "line " + std::to_string(settings.line) + ": the model " + path + " cannot be read: " + reason, false;
        if (assets->model.nodes.empty())
            return error = "line " + std::to_string(settings.line) + ": the model " + path + " has no node", false;
        for (const std::string& note : assets->model.notes)
            std::fprintf(stderr, "note: %s: %s\n", path.c_str(), note.c_str());
        slot = assets;
    }
    ModelAssets& assets = *slot;
    const ImportedModel& model = assets.model;
    if (!MakeMaterials(context, assets, error))
        return false;
    std::vector<Nerin::GameObject*> nodeObjects;
    for (const ModelNode& node : model.nodes)
    {
        Transform& parent = node.parent >= 0 ? nodeObjects[size_t(node.parent)]->GetComponent<Transform>() : go.GetComponent<Transform>();
        Nerin::GameObject* object = MakeNodeObject(context, node, parent, error);
        if (object == nullptr)
            return false;
        nodeObjects.push_back(object);
    }
    const std::map<std::string, size_t> byName = NodesByName(model);
    for (size_t n = 0; n < model.nodes.size(); ++n)
        if (!model.nodes[n].meshes.empty() && !WriteNodeMeshes(context, assets, settings, n, nodeObjects, byName, error))
            return false;
    if (model.animations.empty())
        return true;
    if (settings.animator)
    {
        if (!MakeAnimatorAssets(context, assets, description.name, error))
            return false;
        Animator* animator = static_cast<Animator*>(AddSceneComponent(go, ClassID(Animator), error));
        if (animator == nullptr)
            return false;
        animator->SetCullingMode(Animator::kCullingAlwaysAnimate);
        animator->SetAvatar(assets.avatar);
        animator->SetAnimatorController(assets.controller);
        return AddToSceneFile(context.file, *animator, "the animator of \"" + description.name + "\"", error);
    }
    if (!MakeLegacyClips(context, assets, error))
        return false;
    Animation* animation = static_cast<Animation*>(AddSceneComponent(go, ClassID(Animation), error));
    if (animation == nullptr)
        return false;
    Animation::Animations clips;
    for (AnimationClip* clip : assets.legacyClips)
        clips.push_back(PPtr<AnimationClip>(clip));
    animation->SetClips(clips);
    if (!clips.empty())
        animation->SetClip(clips[0]);
    animation->SetPlayAutomatically(true);
    return AddToSceneFile(context.file, *animation, "the animation of \"" + description.name + "\"", error);
}

const SceneAreaRegistration kModelArea({"model",
    {
        {kSceneGameObjectBlock, "model", "<file> [animator] [collider [convex]]",
         "the model file's nodes (glTF 2.0 and .glb, FBX, COLLADA, OBJ, 3DS and whatever else the importer reads) as game objects "
         "below this one, each with its name and local placement, in metres, y up; its meshes with their materials (the nearest standard "
         "shader: Diffuse, Specular, Bumped Diffuse, Bumped Specular, their Transparent/ and Transparent/Cutout/ forms) and textures (found beside the model or in it), skinned meshes over the node game objects, morph "
         "targets as blend shapes; its takes as clips of a legacy Animation on this game object (every take, the first playing), "
         "or with animator of an Animator with an avatar and a controller of one state per take; collider gives each mesh's game "
         "object a mesh collider of the same mesh (convex on request)",
         ParseModel},
    },
    {
        {SceneWritePhase::GameObject, 360, nullptr, WriteModel},
    }});
} // namespace
