#include "Runtime/Mesh/MeshCombiner.h"

#include <cmath>
#include <cstring>

#include "Runtime/Mesh/Mesh.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
bool IsUsable(const CombineInstance& instance)
{
    const Mesh* mesh = instance.mesh;
    return mesh != nullptr && instance.subMesh >= 0 && instance.subMesh < mesh->GetSubMeshCount() &&
           mesh->GetVertexData().GetDataPtr() != nullptr;
}

bool IsIdentityScaleOffset(const Vector4f& v)
{
    return v.x == 1.0F && v.y == 1.0F && v.z == 0.0F && v.w == 0.0F;
}

// Component `component` of vertex v of a channel as a float, whatever its stored format.
float ReadComponent(const VertexData& data, ShaderChannel channel, uint32_t v, int component)
{
    const ChannelInfo& info = data.GetChannel(channel);
    const uint8_t* p = data.GetChannelDataPtr(channel) + size_t(v) * data.GetChannelStride(channel);
    switch (info.format)
    {
        case kChannelFormatFloat16:
        {
            uint16_t half;
            std::memcpy(&half, p + 2 * component, 2);
            return HalfToFloat(half);
        }
        case kChannelFormatByte:
            return s8_to_f32(static_cast<signed char>(p[component]));
        default:
        {
            float value;
            std::memcpy(&value, p + 4 * component, 4);
            return value;
        }
    }
}

void ReadFloats(const VertexData& data, ShaderChannel channel, uint32_t v, float* out, int count)
{
    const int dimension = data.GetChannel(channel).dimension;
    for (int i = 0; i < count; ++i)
        out[i] = i < dimension ? ReadComponent(data, channel, v, i) : 0.0F;
}

// The target's write position of channel c for vertex v.
uint8_t* Target(VertexData& data, ShaderChannel channel, uint32_t v)
{
    return data.GetChannelDataPtr(channel) + size_t(v) * data.GetChannelStride(channel);
}

template<class T>
void Write(uint8_t* p, const T& value)
{
    std::memcpy(p, &value, sizeof(T));
}

// Per-instance scratch that lives on the stack for small lists.
template<class T, size_t kInline>
class ScratchArray
{
public:
    explicit ScratchArray(size_t count) : m_Heap(kMemBatchedGeometryTemp)
    {
        if (count * sizeof(T) + 15 > 1999 || count > kInline)
        {
            m_Heap.resize_uninitialized(count);
            m_Data = m_Heap.data();
        }
        else
            m_Data = m_Inline;
    }
    T& operator[](size_t i) { return m_Data[i]; }

private:
    T m_Inline[kInline];
    dynamic_array<T> m_Heap;
    T* m_Data;
};

const uint32_t kMaxCombinedVertices = 65535;

bool CombineVertices(const CombineInstances& instances, const std::string& name, Mesh& target, bool useTransforms)
{
    uint64_t vertexTotal = 0;
    uint32_t channels = kShaderChannelMaskVertex;
    bool skinned = false;
    size_t bindPoseTotal = 0;
    for (const CombineInstance& instance : instances)
    {
        if (!IsUsable(instance))
            continue;
        const Mesh& mesh = *instance.mesh;
        vertexTotal += uint32_t(mesh.GetVertexCount());
        const uint32_t available = mesh.GetAvailableChannels();
        channels |= available & (kShaderChannelMaskNormal | kShaderChannelMaskColor | kShaderChannelMaskTexCoord0 | kShaderChannelMaskTangent |
                                 kShaderChannelMaskTexCoord1);
        if (!IsIdentityScaleOffset(instance.lightmapScaleOffset))
            channels |= kShaderChannelMaskTexCoord1;
        if (!mesh.GetBoneWeights().empty() && !mesh.GetBindposes().empty())
            skinned = true;
        bindPoseTotal += mesh.GetBindposes().size();
    }
    if (vertexTotal > kMaxCombinedVertices)
    {
        ErrorStringObject(Format("Cannot combine meshes into %s: the result would have %llu vertices, more than the %u that 16-bit indices "
                                 "can reach. The mesh is left unchanged.",
                                 target.GetName(), (unsigned long long)vertexTotal, kMaxCombinedVertices),
                          &target);
        return false;
    }
    const uint32_t total = uint32_t(vertexTotal);

    target.Clear(true);
    target.ResizeVertices(total, channels, target.GetStreamsLayout(), target.GetChannelsLayout());
    target.SetName(name.c_str());
    // Colours are copied as they are stored, which is the device's order.
    target.SetVertexColorsSwizzled(gGraphicsCaps.needsToSwizzleVertexColors);

    if (skinned)
    {
        std::vector<BoneInfluence> weights(total);
        std::vector<Matrix4x4f> poses;
        poses.reserve(bindPoseTotal);
        uint32_t position = 0;
        int poseOffset = 0;
        for (const CombineInstance& instance : instances)
        {
            if (!IsUsable(instance))
                continue;
            const Mesh& mesh = *instance.mesh;
            const std::vector<BoneInfluence>& source = mesh.GetBoneWeights();
            const uint32_t count = uint32_t(mesh.GetVertexCount());
            if (!source.empty())
                for (uint32_t v = 0; v < count && v < source.size(); ++v)
                {
                    BoneInfluence influence = source[v];
                    for (int32_t& bone : influence.boneIndex)
                        bone += poseOffset;
                    weights[position + v] = influence;
                }
            position += count;
            poses.insert(poses.end(), mesh.GetBindposes().begin(), mesh.GetBindposes().end());
            poseOffset += int(mesh.GetBindposes().size());
        }
        target.SetBoneWeights(weights.data(), int(weights.size()));
        target.SetBindposes(poses.data(), int(poses.size()));
    }

    VertexData& out = target.GetVertexDataForWriting();
    if (out.GetDataPtr() == nullptr)
        return true;

    // Normals and tangents of each instance go through its normal matrix.
    const size_t instanceCount = instances.size();
    ScratchArray<Matrix4x4f, 30> normalMatrices(instanceCount);
    ScratchArray<uint8_t, 1024> renormalize(instanceCount);
    if (channels & (kShaderChannelMaskNormal | kShaderChannelMaskTangent))
        for (size_t i = 0; i < instanceCount; ++i)
        {
            const Matrix4x4f& matrix = instances[i].matrix;
            float uniformScale = 1.0F;
            const TransformType type = ComputeTransformType(matrix, uniformScale, 0.00001F);
            Matrix4x4f& normalMatrix = normalMatrices[i];
            if (type & kNonUniformScaleTransform)
            {
                // A singular matrix inverts to zeros; its normals and tangents keep their direction
                // through the plain 3x3 part instead of being divided by a zero length.
                Matrix4x4f inverse;
                if (InvertMatrix4x4_General3D(matrix.GetPtr(), inverse.GetPtr()))
                    normalMatrix = inverse.Transpose();
                else
                    normalMatrix = matrix;
                renormalize[i] = 1;
            }
            else
            {
                const float invScale = 1.0F / uniformScale;
                normalMatrix = matrix;
                for (int c = 0; c < 3; ++c)
                    for (int r = 0; r < 3; ++r)
                        normalMatrix.Get(r, c) *= invScale;
                renormalize[i] = 0;
            }
        }

    auto transformDirection = [&](size_t i, const Vector3f& v) {
        Vector3f d = normalMatrices[i].MultiplyVector3(v);
        if (renormalize[i])
        {
            const float length = Magnitude(d);
            if (length > 0.0F)
                d = d / length;
        }
        return d;
    };

    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        const ShaderChannel channel = ShaderChannel(c);
        if (!(channels & (1u << c)) || !out.HasChannel(channel))
            continue;
        uint32_t position = 0;
        for (size_t i = 0; i < instanceCount; ++i)
        {
            const CombineInstance& instance = instances[i];
            if (!IsUsable(instance))
                continue;
            const VertexData& in = instance.mesh->GetVertexData();
            const uint32_t count = in.GetVertexCount();
            const bool has = in.HasChannel(channel);
            for (uint32_t v = 0; v < count; ++v)
            {
                uint8_t* dst = Target(out, channel, position + v);
                switch (channel)
                {
                    case kShaderChannelVertex:
                    {
                        float p[3];
                        ReadFloats(in, channel, v, p, 3);
                        const Vector3f point(p[0], p[1], p[2]);
                        Write(dst, useTransforms ? instance.matrix.MultiplyPoint3(point) : point);
                        break;
                    }
                    case kShaderChannelNormal:
                    {
                        if (!has)
                        {
                            Write(dst, Vector3f(0.0F, 1.0F, 0.0F));
                            break;
                        }
                        float n[3];
                        ReadFloats(in, channel, v, n, 3);
                        const Vector3f normal(n[0], n[1], n[2]);
                        Write(dst, useTransforms ? transformDirection(i, normal) : normal);
                        break;
                    }
                    case kShaderChannelTangent:
                    {
                        if (!has)
                        {
                            Write(dst, Vector4f(1.0F, 0.0F, 0.0F, 1.0F));
                            break;
                        }
                        float t[4];
                        ReadFloats(in, channel, v, t, 4);
                        Vector3f d(t[0], t[1], t[2]);
                        if (useTransforms)
                            d = transformDirection(i, d);
                        Write(dst, Vector4f(d.x, d.y, d.z, t[3]));
                        break;
                    }
                    case kShaderChannelTexCoord0:
                    {
                        float uv[2] = {0.0F, 0.0F};
                        if (has)
                            ReadFloats(in, channel, v, uv, 2);
                        Write(dst, uv);
                        break;
                    }
                    case kShaderChannelTexCoord1:
                    {
                        // The lightmap set: the mesh's second set, else its first.
                        const ShaderChannel source = in.HasChannel(kShaderChannelTexCoord1) ? kShaderChannelTexCoord1 : kShaderChannelTexCoord0;
                        float uv[2] = {0.0F, 0.0F};
                        if (in.HasChannel(source))
                        {
                            ReadFloats(in, source, v, uv, 2);
                            const Vector4f& so = instance.lightmapScaleOffset;
                            if (!IsIdentityScaleOffset(so))
                            {
                                uv[0] = uv[0] * so.x + so.z;
                                uv[1] = uv[1] * so.y + so.w;
                            }
                        }
                        Write(dst, uv);
                        break;
                    }
                    case kShaderChannelColor:
                    {
                        if (has)
                            std::memcpy(dst, in.GetChannelDataPtr(channel) + size_t(v) * in.GetChannelStride(channel), 4);
                        else
                            std::memset(dst, 255, 4);
                        break;
                    }
                    default:
                        break;
                }
            }
            position += count;
        }
    }
    target.SetChannelsDirty(channels, false);
    return true;
}
} // namespace

int ExtractMeshIndices(dynamic_array<uint32_t, 16, kMemGeometryTempId>& scratch, const CombineInstance& instance, bool useVertexOffsets,
                       int& vertexOffset, dynamic_array<uint16_t>& output)
{
    scratch.clear();
    // Instances that gave no vertices give no triangles (and do not move the running vertex).
    if (!IsUsable(instance))
        return 0;
    const Mesh& mesh = *instance.mesh;
    const int base = useVertexOffsets ? instance.baseVertex : vertexOffset;
    vertexOffset += mesh.GetVertexCount();
    mesh.GetTriangles(scratch, instance.subMesh);
    const size_t n = scratch.size();
    const size_t start = output.size();
    output.resize_uninitialized(start + n);
    const bool mirrored = Matrix3x3f(instance.matrix).GetDeterminant() < 0.0F;
    for (size_t i = 0; i < n; ++i)
        output[start + i] = uint16_t(base + int(mirrored ? scratch[n - 1 - i] : scratch[i]));
    return int(n);
}

bool CombineMeshVerticesForStaticBatching(const CombineInstances& instances, const std::string& name, Mesh& target, bool useTransforms)
{
    return CombineVertices(instances, name, target, useTransforms);
}

void CombineMeshIndicesForStaticBatching(const CombineInstances& instances, Mesh& target, bool mergeSubMeshes, bool useVertexOffsets)
{
    if ((!mergeSubMeshes && instances.size() > size_t(Mesh::kMaxSubMeshCount)) || !target.SetSubMeshCount(mergeSubMeshes ? 1 : int(instances.size())))
    {
        ErrorStringObject(Format("Combining %zu meshes into '%s' one submesh each would make more than the %d submeshes a mesh may have",
                                 instances.size(), target.GetName(), Mesh::kMaxSubMeshCount),
                          &target);
        return;
    }
    dynamic_array<uint32_t, 16, kMemGeometryTempId> scratch;
    dynamic_array<uint16_t> output(kMemBatchedGeometryTemp);
    int vertexOffset = 0;
    for (size_t i = 0; i < instances.size(); ++i)
    {
        if (!mergeSubMeshes)
            output.clear();
        if (instances[i].mesh != nullptr)
            ExtractMeshIndices(scratch, instances[i], useVertexOffsets, vertexOffset, output);
        if (!mergeSubMeshes)
            target.SetIndicesComplex(output.data(), int(output.size()), int(i), kPrimitiveTriangles, Mesh::k16BitIndices);
    }
    if (mergeSubMeshes)
        target.SetIndicesComplex(output.data(), int(output.size()), 0, kPrimitiveTriangles, Mesh::k16BitIndices);
}

void CombineMeshes(const CombineInstances& instances, Mesh& target, bool mergeSubMeshes, bool useTransforms)
{
    if (!target.CanAccessFromScript())
    {
        ErrorString(Format("Cannot combine into mesh that does not allow access: %s", target.GetName()));
        return;
    }
    for (size_t i = 0; i < instances.size(); ++i)
    {
        const Mesh* mesh = instances[i].mesh;
        if (mesh == nullptr)
        {
            WarningString(Format("Combine mesh instance %zu is null.", i));
            continue;
        }
        if (instances[i].subMesh < 0 || instances[i].subMesh >= mesh->GetSubMeshCount())
            WarningString(Format("Submesh index %d is invalid for mesh %s.", instances[i].subMesh, mesh->GetName()));
        if (!mesh->CanAccessFromScript())
        {
            ErrorString(Format("Cannot combine mesh that does not allow access: %s", mesh->GetName()));
            return;
        }
        if (mesh == &target)
        {
            ErrorString(Format("Cannot combine into a mesh that is also in the CombineInstances input: %s", mesh->GetName()));
            return;
        }
    }
    if (!CombineVertices(instances, target.GetName(), target, useTransforms))
        return;
    CombineMeshIndicesForStaticBatching(instances, target, mergeSubMeshes, false);
    target.RecalculateBounds();
    target.UpdateVertexFormat();
}
