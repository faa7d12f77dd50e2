#include "Tools/SerializedFileWriter/Models/ModelImport.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>

#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <assimp/Importer.hpp>
#include <assimp/config.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

namespace
{
// Above the player's limits: a mesh this large is split when it is written.
const unsigned kStepsAfterValidation = aiProcess_Triangulate | aiProcess_SortByPType | aiProcess_JoinIdenticalVertices | aiProcess_GenSmoothNormals |
                                       aiProcess_LimitBoneWeights | aiProcess_MakeLeftHanded | aiProcess_FlipWindingOrder | aiProcess_GlobalScale |
                                       aiProcess_ValidateDataStructure;

std::string Text(const aiString& text) { return std::string(text.C_Str(), text.length); }

Vector3f ToVector(const aiVector3D& v) { return Vector3f(v.x, v.y, v.z); }

Quaternionf ToQuaternion(const aiQuaternion& q) { return Quaternionf(q.x, q.y, q.z, q.w); }

Matrix4x4f ToMatrix(const aiMatrix4x4& m)
{
    Matrix4x4f out;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out.Get(r, c) = m[r][c];
    return out;
}

bool Finite(const aiVector3D& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// An integer metadata entry of the scene, whatever its stored width.
bool MetadataNumber(const aiScene& scene, const char* key, double& out)
{
    if (scene.mMetaData == nullptr)
        return false;
    for (unsigned i = 0; i < scene.mMetaData->mNumProperties; ++i)
    {
        if (Text(scene.mMetaData->mKeys[i]) != key)
            continue;
        const aiMetadataEntry& entry = scene.mMetaData->mValues[i];
        if (entry.mData == nullptr)
            return false;
        switch (entry.mType)
        {
            case AI_INT32: out = *static_cast<const int32_t*>(entry.mData); return true;
            case AI_UINT64: out = double(*static_cast<const uint64_t*>(entry.mData)); return true;
            case AI_FLOAT: out = *static_cast<const float*>(entry.mData); return true;
            case AI_DOUBLE: out = *static_cast<const double*>(entry.mData); return true;
            default: return false;
        }
    }
    return false;
}

// A file that says which of its axes point right, up and to the front (as FBX files do) is turned into y
// up and z to the front at its root, before the other steps see it.
void ConvertAxes(aiScene& scene)
{
    double up = 1, upSign = 1, front = 2, frontSign = 1, coord = 0, coordSign = 1;
    if (!MetadataNumber(scene, "UpAxis", up) || !MetadataNumber(scene, "FrontAxis", front) || !MetadataNumber(scene, "CoordAxis", coord))
        return;
    MetadataNumber(scene, "UpAxisSign", upSign);
    MetadataNumber(scene, "FrontAxisSign", frontSign);
    MetadataNumber(scene, "CoordAxisSign", coordSign);
    const int axes[3] = {int(coord), int(up), int(front)};
    const double signs[3] = {coordSign < 0 ? -1.0 : 1.0, upSign < 0 ? -1.0 : 1.0, frontSign < 0 ? -1.0 : 1.0};
    if (axes[0] == 0 && axes[1] == 1 && axes[2] == 2 && signs[0] > 0 && signs[1] > 0 && signs[2] > 0)
        return;
    bool used[3] = {false, false, false};
    for (int axis : axes)
    {
        if (axis < 0 || axis > 2 || used[axis])
            return;
        used[axis] = true;
    }
    aiMatrix4x4 basis(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1);
    for (int row = 0; row < 3; ++row)
        basis[row][axes[row]] = ai_real(signs[row]);
    scene.mRootNode->mTransformation = basis * scene.mRootNode->mTransformation;
}

void AddNode(const aiNode& node, int32_t parent, ImportedModel& out, const std::map<unsigned, unsigned>& meshIndex)
{
    const int32_t index = int32_t(out.nodes.size());
    ModelNode& made = out.nodes.emplace_back();
    made.name = Text(node.mName);
    made.parent = parent;
    aiVector3D scaling, position;
    aiQuaternion rotation;
    node.mTransformation.Decompose(scaling, rotation, position);
    if (Finite(scaling) && Finite(position) && std::isfinite(rotation.w) && std::isfinite(rotation.x) && std::isfinite(rotation.y) &&
        std::isfinite(rotation.z))
    {
        made.position = ToVector(position);
        made.scale = ToVector(scaling);
        rotation.Normalize();
        made.rotation = ToQuaternion(rotation);
    }
    for (unsigned i = 0; i < node.mNumMeshes; ++i)
    {
        const auto found = meshIndex.find(node.mMeshes[i]);
        if (found != meshIndex.end())
            out.nodes[size_t(index)].meshes.push_back(int32_t(found->second));
    }
    for (unsigned c = 0; c < node.mNumChildren; ++c)
        if (node.mChildren[c] != nullptr)
            AddNode(*node.mChildren[c], index, out, meshIndex);
}

ModelMesh ConvertMesh(const aiMesh& mesh)
{
    ModelMesh out;
    out.name = Text(mesh.mName);
    out.material = int32_t(mesh.mMaterialIndex);
    const unsigned count = mesh.mNumVertices;
    for (unsigned v = 0; v < count; ++v)
        out.positions.push_back(ToVector(mesh.mVertices[v]));
    if (mesh.mNormals != nullptr)
        for (unsigned v = 0; v < count; ++v)
            out.normals.push_back(ToVector(mesh.mNormals[v]));
    if (mesh.mTangents != nullptr && mesh.mBitangents != nullptr && mesh.mNormals != nullptr)
        for (unsigned v = 0; v < count; ++v)
        {
            const Vector3f t = ToVector(mesh.mTangents[v]), b = ToVector(mesh.mBitangents[v]), n = out.normals[v];
            out.tangents.push_back(Vector4f(t.x, t.y, t.z, Dot(Cross(n, t), b) < 0.0F ? -1.0F : 1.0F));
        }
    std::vector<Vector2f>* uvs[2] = {&out.uv0, &out.uv1};
    for (int set = 0; set < 2; ++set)
        if (mesh.mTextureCoords[set] != nullptr && mesh.mNumUVComponents[set] >= 2)
            for (unsigned v = 0; v < count; ++v)
                uvs[set]->push_back(Vector2f(mesh.mTextureCoords[set][v].x, mesh.mTextureCoords[set][v].y));
    if (mesh.mColors[0] != nullptr)
        for (unsigned v = 0; v < count; ++v)
        {
            const aiColor4D& c = mesh.mColors[0][v];
            auto byte = [](float value) { return uint8_t(std::lround(std::clamp(std::isfinite(value) ? value : 0.0F, 0.0F, 1.0F) * 255.0F)); };
            out.colors.push_back(ColorRGBA32(byte(c.r), byte(c.g), byte(c.b), byte(c.a)));
        }
    for (unsigned f = 0; f < mesh.mNumFaces; ++f)
        if (mesh.mFaces[f].mNumIndices == 3)
            out.triangles.insert(out.triangles.end(), mesh.mFaces[f].mIndices, mesh.mFaces[f].mIndices + 3);

    if (mesh.mNumBones > 0)
    {
        std::vector<std::vector<std::pair<float, int32_t>>> weights(count);
        for (unsigned b = 0; b < mesh.mNumBones; ++b)
        {
            const aiBone& bone = *mesh.mBones[b];
            out.bones.push_back(ModelBone{Text(bone.mName), ToMatrix(bone.mOffsetMatrix)});
            for (unsigned w = 0; w < bone.mNumWeights; ++w)
                if (bone.mWeights[w].mVertexId < count && bone.mWeights[w].mWeight > 0.0F && std::isfinite(bone.mWeights[w].mWeight))
                    weights[bone.mWeights[w].mVertexId].emplace_back(bone.mWeights[w].mWeight, int32_t(b));
        }
        // A vertex no bone moves follows the mesh's own node, through a bone of its own.
        int32_t own = -1;
        for (unsigned v = 0; v < count; ++v)
        {
            auto& list = weights[v];
            std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
            if (list.size() > 4)
                list.resize(4);
            float sum = 0.0F;
            for (const auto& entry : list)
                sum += entry.first;
            ModelInfluence influence;
            if (sum <= 0.0F)
            {
                if (own < 0)
                {
                    own = int32_t(out.bones.size());
                    out.bones.push_back(ModelBone{std::string(), Matrix4x4f::identity});
                }
                influence.weight[0] = 1.0F;
                influence.bone[0] = own;
            }
            else
                for (size_t i = 0; i < list.size(); ++i)
                {
                    influence.weight[i] = list[i].first / sum;
                    influence.bone[i] = list[i].second;
                }
            out.influences.push_back(influence);
        }
    }
    for (unsigned s = 0; s < mesh.mNumAnimMeshes; ++s)
    {
        const aiAnimMesh* shape = mesh.mAnimMeshes[s];
        if (shape == nullptr || shape->mVertices == nullptr || shape->mNumVertices != count)
            continue;
        ModelBlendShape& made = out.shapes.emplace_back();
        made.name = Text(shape->mName);
        if (made.name.empty())
            made.name = "shape " + std::to_string(s);
        for (unsigned v = 0; v < count; ++v)
            made.positions.push_back(ToVector(shape->mVertices[v]) - out.positions[v]);
        if (shape->mNormals != nullptr && !out.normals.empty())
            for (unsigned v = 0; v < count; ++v)
                made.normals.push_back(ToVector(shape->mNormals[v]) - out.normals[v]);
    }
    return out;
}

ModelMaterial ConvertMaterial(const aiMaterial& material)
{
    ModelMaterial out;
    aiString name;
    if (material.Get(AI_MATKEY_NAME, name) == AI_SUCCESS)
        out.name = Text(name);
    aiColor4D color;
    if (material.Get(AI_MATKEY_BASE_COLOR, color) == AI_SUCCESS || material.Get(AI_MATKEY_COLOR_DIFFUSE, color) == AI_SUCCESS)
        out.diffuse = ColorRGBAf(color.r, color.g, color.b, color.a);
    if (material.Get(AI_MATKEY_COLOR_SPECULAR, color) == AI_SUCCESS)
        out.specular = ColorRGBAf(color.r, color.g, color.b, 1.0F);
    float value = 0.0F;
    if (material.Get(AI_MATKEY_SHININESS, value) == AI_SUCCESS && std::isfinite(value))
        out.shininess = value;
    if (material.Get(AI_MATKEY_OPACITY, value) == AI_SUCCESS && std::isfinite(value))
        out.opacity = std::clamp(value, 0.0F, 1.0F);
    aiString mode;
    if (material.Get("$mat.gltf.alphaMode", 0, 0, mode) == AI_SUCCESS)
    {
        out.alphaStated = true;
        out.blends = Text(mode) == "BLEND";
        if (Text(mode) == "MASK")
        {
            out.cutoff = 0.5F;
            if (material.Get("$mat.gltf.alphaCutoff", 0, 0, value) == AI_SUCCESS && std::isfinite(value))
                out.cutoff = std::clamp(value, 0.0F, 1.0F);
        }
    }
    aiString path;
    if (material.GetTexture(aiTextureType_DIFFUSE, 0, &path) == AI_SUCCESS || material.GetTexture(aiTextureType_BASE_COLOR, 0, &path) == AI_SUCCESS)
        out.diffuseTexture = Text(path);
    if (material.GetTexture(aiTextureType_NORMALS, 0, &path) == AI_SUCCESS || material.GetTexture(aiTextureType_HEIGHT, 0, &path) == AI_SUCCESS)
        out.normalTexture = Text(path);
    for (const ColorRGBAf* c : {&out.diffuse, &out.specular})
        if (!std::isfinite(c->r) || !std::isfinite(c->g) || !std::isfinite(c->b) || !std::isfinite(c->a))
            *const_cast<ColorRGBAf*>(c) = ColorRGBAf(1.0F, 1.0F, 1.0F, 1.0F);
    return out;
}

ModelEmbeddedTexture ConvertTexture(const aiTexture& texture, unsigned index)
{
    ModelEmbeddedTexture out;
    out.name = Text(texture.mFilename).empty() ? "*" + std::to_string(index) : Text(texture.mFilename);
    out.kindHint = std::string(texture.achFormatHint, strnlen(texture.achFormatHint, sizeof(texture.achFormatHint)));
    if (texture.pcData == nullptr)
        return out;
    if (texture.mHeight == 0)
    {
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(texture.pcData);
        out.bytes.assign(bytes, bytes + texture.mWidth);
        return out;
    }
    out.width = int32_t(texture.mWidth);
    out.height = int32_t(texture.mHeight);
    out.rgba.resize(size_t(out.width) * size_t(out.height) * 4);
    for (unsigned y = 0; y < texture.mHeight; ++y)
        for (unsigned x = 0; x < texture.mWidth; ++x)
        {
            // Stored from the top row down, blue first.
            const aiTexel& texel = texture.pcData[size_t(texture.mHeight - 1 - y) * texture.mWidth + x];
            uint8_t* dest = &out.rgba[(size_t(y) * texture.mWidth + x) * 4];
            dest[0] = texel.r;
            dest[1] = texel.g;
            dest[2] = texel.b;
            dest[3] = texel.a;
        }
    return out;
}

ModelAnimation ConvertAnimation(const aiAnimation& animation, unsigned index)
{
    ModelAnimation out;
    out.name = Text(animation.mName);
    if (out.name.empty())
        out.name = "Take " + std::to_string(index + 1);
    const double ticks = animation.mTicksPerSecond > 0.0 && std::isfinite(animation.mTicksPerSecond) ? animation.mTicksPerSecond : 25.0;
    double end = std::isfinite(animation.mDuration) && animation.mDuration > 0.0 ? animation.mDuration / ticks : 0.0;
    auto seconds = [&](double time) {
        const double s = std::isfinite(time) ? time / ticks : 0.0;
        end = std::max(end, s);
        return s;
    };
    for (unsigned c = 0; c < animation.mNumChannels; ++c)
    {
        const aiNodeAnim& channel = *animation.mChannels[c];
        ModelChannel& made = out.channels.emplace_back();
        made.node = Text(channel.mNodeName);
        for (unsigned k = 0; k < channel.mNumPositionKeys; ++k)
            if (Finite(channel.mPositionKeys[k].mValue))
                made.positions.push_back({seconds(channel.mPositionKeys[k].mTime), ToVector(channel.mPositionKeys[k].mValue)});
        for (unsigned k = 0; k < channel.mNumRotationKeys; ++k)
        {
            aiQuaternion q = channel.mRotationKeys[k].mValue;
            if (!std::isfinite(q.w) || !std::isfinite(q.x) || !std::isfinite(q.y) || !std::isfinite(q.z))
                continue;
            q.Normalize();
            made.rotations.push_back({seconds(channel.mRotationKeys[k].mTime), ToQuaternion(q)});
        }
        for (unsigned k = 0; k < channel.mNumScalingKeys; ++k)
            if (Finite(channel.mScalingKeys[k].mValue))
                made.scales.push_back({seconds(channel.mScalingKeys[k].mTime), ToVector(channel.mScalingKeys[k].mValue)});
    }
    for (unsigned c = 0; c < animation.mNumMorphMeshChannels; ++c)
    {
        const aiMeshMorphAnim& channel = *animation.mMorphMeshChannels[c];
        ModelMorphChannel& made = out.morphs.emplace_back();
        made.node = Text(channel.mName);
        for (unsigned k = 0; k < channel.mNumKeys; ++k)
        {
            const aiMeshMorphKey& key = channel.mKeys[k];
            for (unsigned i = 0; i < key.mNumValuesAndWeights; ++i)
                made.shapeCount = std::max(made.shapeCount, int32_t(std::min(key.mValues[i], 4095u) + 1));
        }
        for (unsigned k = 0; k < channel.mNumKeys; ++k)
        {
            const aiMeshMorphKey& key = channel.mKeys[k];
            made.times.push_back(seconds(key.mTime));
            const size_t first = made.weights.size();
            made.weights.resize(first + size_t(made.shapeCount), 0.0F);
            for (unsigned i = 0; i < key.mNumValuesAndWeights; ++i)
                if (key.mValues[i] < unsigned(made.shapeCount) && std::isfinite(key.mWeights[i]))
                    made.weights[first + key.mValues[i]] = float(key.mWeights[i]);
        }
    }
    out.duration = end;
    return out;
}

// Bytes of the plain model: numbers as they lie in memory (the child and the writer are one program),
// counts before their elements.
class ModelWriter
{
public:
    std::vector<uint8_t> bytes;

    template<class T>
    void Raw(const T& value)
    {
        const uint8_t* at = reinterpret_cast<const uint8_t*>(&value);
        bytes.insert(bytes.end(), at, at + sizeof(T));
    }
    void Put(const std::string& text)
    {
        Raw(uint64_t(text.size()));
        bytes.insert(bytes.end(), text.begin(), text.end());
    }
    template<class T>
    void Put(const std::vector<T>& values)
    {
        Raw(uint64_t(values.size()));
        if constexpr (std::is_trivially_copyable_v<T>)
        {
            if (!values.empty())
            {
                const uint8_t* at = reinterpret_cast<const uint8_t*>(values.data());
                bytes.insert(bytes.end(), at, at + values.size() * sizeof(T));
            }
        }
        else
            for (const T& value : values)
                Put(value);
    }
    void Put(const ModelBone& bone) { Put(bone.node), Raw(bone.bindPose); }
    void Put(const ModelBlendShape& shape) { Put(shape.name), Put(shape.positions), Put(shape.normals); }
    void Put(const ModelMesh& mesh)
    {
        Put(mesh.name), Raw(mesh.material), Put(mesh.positions), Put(mesh.normals), Put(mesh.tangents), Put(mesh.uv0), Put(mesh.uv1);
        Put(mesh.colors), Put(mesh.triangles), Put(mesh.bones), Put(mesh.influences), Put(mesh.shapes);
    }
    void Put(const ModelNode& node) { Put(node.name), Raw(node.parent), Raw(node.position), Raw(node.rotation), Raw(node.scale), Put(node.meshes); }
    void Put(const ModelMaterial& m)
    {
        Put(m.name), Raw(m.diffuse), Raw(m.specular), Raw(m.shininess), Raw(m.opacity), Raw(m.blends), Raw(m.alphaStated), Raw(m.cutoff);
        Put(m.diffuseTexture), Put(m.normalTexture);
    }
    void Put(const ModelEmbeddedTexture& t) { Put(t.name), Put(t.kindHint), Put(t.bytes), Raw(t.width), Raw(t.height), Put(t.rgba); }
    void Put(const ModelChannel& c) { Put(c.node), Put(c.positions), Put(c.rotations), Put(c.scales), Raw(c.interpolation); }
    void Put(const ModelMorphChannel& c) { Put(c.node), Put(c.times), Put(c.weights), Raw(c.shapeCount); }
    void Put(const ModelAnimation& a) { Put(a.name), Raw(a.duration), Put(a.channels), Put(a.morphs); }
};

class ModelReader
{
public:
    ModelReader(const uint8_t* bytes, size_t size) : m_At(bytes), m_Left(size) {}
    bool ok = true;

    template<class T>
    void Raw(T& value)
    {
        if (!ok || m_Left < sizeof(T))
        {
            ok = false;
            return;
        }
        std::memcpy(&value, m_At, sizeof(T));
        m_At += sizeof(T);
        m_Left -= sizeof(T);
    }
    void Get(std::string& text)
    {
        uint64_t size = 0;
        Raw(size);
        if (!ok || size > m_Left)
        {
            ok = false;
            return;
        }
        text.assign(reinterpret_cast<const char*>(m_At), size_t(size));
        m_At += size;
        m_Left -= size;
    }
    template<class T>
    void Get(std::vector<T>& values)
    {
        uint64_t count = 0;
        Raw(count);
        // Every element takes at least one byte: a count beyond the bytes left is damaged.
        if (!ok || count > m_Left)
        {
            ok = false;
            return;
        }
        if constexpr (std::is_trivially_copyable_v<T>)
        {
            if (count > m_Left / sizeof(T))
            {
                ok = false;
                return;
            }
            values.resize(size_t(count));
            if (count > 0)
                std::memcpy(static_cast<void*>(values.data()), m_At, size_t(count) * sizeof(T));
            m_At += size_t(count) * sizeof(T);
            m_Left -= size_t(count) * sizeof(T);
        }
        else
        {
            values.clear();
            for (uint64_t i = 0; ok && i < count; ++i)
                Get(values.emplace_back());
        }
    }
    void Get(ModelBone& bone) { Get(bone.node), Raw(bone.bindPose); }
    void Get(ModelBlendShape& shape) { Get(shape.name), Get(shape.positions), Get(shape.normals); }
    void Get(ModelMesh& mesh)
    {
        Get(mesh.name), Raw(mesh.material), Get(mesh.positions), Get(mesh.normals), Get(mesh.tangents), Get(mesh.uv0), Get(mesh.uv1);
        Get(mesh.colors), Get(mesh.triangles), Get(mesh.bones), Get(mesh.influences), Get(mesh.shapes);
    }
    void Get(ModelNode& node) { Get(node.name), Raw(node.parent), Raw(node.position), Raw(node.rotation), Raw(node.scale), Get(node.meshes); }
    void Get(ModelMaterial& m)
    {
        Get(m.name), Raw(m.diffuse), Raw(m.specular), Raw(m.shininess), Raw(m.opacity), Raw(m.blends), Raw(m.alphaStated), Raw(m.cutoff);
        Get(m.diffuseTexture), Get(m.normalTexture);
    }
    void Get(ModelEmbeddedTexture& t) { Get(t.name), Get(t.kindHint), Get(t.bytes), Raw(t.width), Raw(t.height), Get(t.rgba); }
    void Get(ModelChannel& c) { Get(c.node), Get(c.positions), Get(c.rotations), Get(c.scales), Raw(c.interpolation); }
    void Get(ModelMorphChannel& c) { Get(c.node), Get(c.times), Get(c.weights), Raw(c.shapeCount); }
    void Get(ModelAnimation& a) { Get(a.name), Raw(a.duration), Get(a.channels), Get(a.morphs); }
    bool AtEnd() const { return ok && m_Left == 0; }

private:
    const uint8_t* m_At;
    size_t m_Left;
};

bool WriteAll(int fd, const uint8_t* data, size_t size)
{
    while (size > 0)
    {
        const ssize_t written = write(fd, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= size_t(written);
    }
    return true;
}

double Now()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif
} // namespace

bool ImportModelHere(const std::string& path, ImportedModel& out, std::string& reason)
{
    out = ImportedModel();
    Assimp::Importer importer;
    // Points and lines are parted from the triangles into meshes of their own, which are left out: the
    // player's meshes are triangles (a file of points alone still gives its nodes).
    importer.SetPropertyInteger(AI_CONFIG_PP_SBP_REMOVE, 0);
    importer.SetPropertyInteger(AI_CONFIG_PP_LBW_MAX_WEIGHTS, 4);
    importer.SetPropertyBool(AI_CONFIG_IMPORT_FBX_PRESERVE_PIVOTS, false);
    importer.SetPropertyFloat(AI_CONFIG_GLOBAL_SCALE_FACTOR_KEY, 1.0F);
    const aiScene* read = importer.ReadFile(path, aiProcess_ValidateDataStructure);
    if (read == nullptr || read->mRootNode == nullptr)
    {
        const char* why = importer.GetErrorString();
        reason = why != nullptr && *why != 0 ? why : "the importer found no scene in it";
        return false;
    }
    ConvertAxes(*const_cast<aiScene*>(read));
    const aiScene* scene = importer.ApplyPostProcessing(kStepsAfterValidation);
    if (scene == nullptr || scene->mRootNode == nullptr)
    {
        const char* why = importer.GetErrorString();
        reason = why != nullptr && *why != 0 ? why : "the importer could not convert it";
        return false;
    }
    std::map<unsigned, unsigned> meshIndex;
    for (unsigned m = 0; m < scene->mNumMeshes; ++m)
    {
        const aiMesh* mesh = scene->mMeshes[m];
        if (mesh == nullptr || (mesh->mPrimitiveTypes & aiPrimitiveType_TRIANGLE) == 0 || mesh->mNumVertices == 0)
        {
            out.notes.push_back("the mesh \"" + (mesh != nullptr ? Text(mesh->mName) : std::string()) + "\" has no triangles and is left out");
            continue;
        }
        for (unsigned v = 0; v < mesh->mNumVertices; ++v)
            if (!Finite(mesh->mVertices[v]) || (mesh->mNormals != nullptr && !Finite(mesh->mNormals[v])))
            {
                reason = "the mesh \"" + Text(mesh->mName) + "\" has a vertex whose position or normal is not a finite number";
                return false;
            }
        meshIndex[m] = unsigned(out.meshes.size());
        out.meshes.push_back(ConvertMesh(*mesh));
    }
    AddNode(*scene->mRootNode, -1, out, meshIndex);
    for (unsigned m = 0; m < scene->mNumMaterials; ++m)
        out.materials.push_back(ConvertMaterial(*scene->mMaterials[m]));
    if (out.materials.empty())
        out.materials.emplace_back().name = "Default";
    for (ModelMesh& mesh : out.meshes)
        if (mesh.material < 0 || size_t(mesh.material) >= out.materials.size())
            mesh.material = 0;
    for (unsigned t = 0; t < scene->mNumTextures; ++t)
        if (scene->mTextures[t] != nullptr)
            out.textures.push_back(ConvertTexture(*scene->mTextures[t], t));
    for (unsigned a = 0; a < scene->mNumAnimations; ++a)
        if (scene->mAnimations[a] != nullptr)
            out.animations.push_back(ConvertAnimation(*scene->mAnimations[a], a));
    return true;
}

std::vector<uint8_t> StoreImportedModel(const ImportedModel& model)
{
    ModelWriter writer;
    writer.Put(model.nodes), writer.Put(model.meshes), writer.Put(model.materials), writer.Put(model.textures), writer.Put(model.animations);
    writer.Put(model.notes);
    return std::move(writer.bytes);
}

bool LoadImportedModel(const uint8_t* bytes, size_t size, ImportedModel& out)
{
    out = ImportedModel();
    ModelReader reader(bytes, size);
    reader.Get(out.nodes), reader.Get(out.meshes), reader.Get(out.materials), reader.Get(out.textures), reader.Get(out.animations);
    reader.Get(out.notes);
    if (!reader.AtEnd())
    {
        out = ImportedModel();
        return false;
    }
    return true;
}

bool ImportModelFile(const std::string& path, ImportedModel& out, std::string& reason, int timeoutSeconds)
{
    out = ImportedModel();
    int channel[2];
    if (pipe(channel) != 0)
        return reason = std::string("the importer cannot be started: ") + std::strerror(errno), false;
    const pid_t child = fork();
    if (child < 0)
    {
        close(channel[0]);
        close(channel[1]);
        return reason = std::string("the importer cannot be started: ") + std::strerror(errno), false;
    }
    if (child == 0)
    {
        close(channel[0]);
        // A file that asks for more memory than any model needs ends the importer, not the machine.
        // The program's own reservations count too: the limit is what it holds now and 4 GiB more.
        unsigned long long pages = 0;
        if (FILE* statm = std::fopen("/proc/self/statm", "r"))
        {
            if (std::fscanf(statm, "%llu", &pages) != 1)
                pages = 0;
            std::fclose(statm);
        }
        if (!kAddressSanitizer && pages > 0)
        {
            const rlim_t limit = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + (rlim_t(4) << 30);
            const rlimit memory = {limit, limit};
            setrlimit(RLIMIT_AS, &memory);
        }
        ImportedModel model;
        std::string why;
        const bool imported = ImportModelHere(path, model, why);
        ModelWriter message;
        message.Raw(uint8_t(imported ? 1 : 0));
        if (imported)
        {
            std::vector<uint8_t> stored = StoreImportedModel(model);
            message.bytes.insert(message.bytes.end(), stored.begin(), stored.end());
        }
        else
            message.Put(why);
        _exit(WriteAll(channel[1], message.bytes.data(), message.bytes.size()) ? 0 : 3);
    }
    close(channel[1]);
    std::vector<uint8_t> received;
    const double deadline = Now() + timeoutSeconds;
    bool timedOut = false;
    for (;;)
    {
        const double left = deadline - Now();
        if (left <= 0)
        {
            timedOut = true;
            break;
        }
        pollfd wait = {channel[0], POLLIN, 0};
        const int ready = poll(&wait, 1, int(std::min(left, 1.0) * 1000) + 1);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            continue;
        uint8_t buffer[65536];
        const ssize_t got = read(channel[0], buffer, sizeof(buffer));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        received.insert(received.end(), buffer, buffer + got);
    }
    close(channel[0]);
    if (timedOut)
        kill(child, SIGKILL);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR)
    {
    }
    if (timedOut)
        return reason = "the importer did not finish reading it within " + std::to_string(timeoutSeconds) + " seconds", false;
    if (WIFSIGNALED(status))
        return reason = std::string("the importer failed reading it (") + strsignal(WTERMSIG(status)) + ")", false;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || received.empty())
        return reason = "the importer failed reading it", false;
    if (received[0] == 0)
    {
        ModelReader message(received.data() + 1, received.size() - 1);
        std::string why;
        message.Get(why);
        reason = message.ok && !why.empty() ? why : "the importer could not read it";
        return false;
    }
    if (!LoadImportedModel(received.data() + 1, received.size() - 1, out))
        return reason = "the importer's answer is damaged", false;
    return true;
}
