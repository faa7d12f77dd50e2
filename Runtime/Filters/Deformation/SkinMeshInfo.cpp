#include "Runtime/Filters/Deformation/SkinMeshInfo.h"

#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Mesh/Mesh.h"

namespace
{
// 1 / sqrt(x*x + y*y + z*z) from the bit pattern with one Newton step (relative error below 0.2 %);
// a zero vector stays zero.
inline void SkinNormalize(float& x, float& y, float& z)
{
    const float lengthSquared = x * x + y * y + z * z;
    uint32_t bits;
    std::memcpy(&bits, &lengthSquared, sizeof(bits));
    bits = 0x5F3759DFu - (bits >> 1);
    float r;
    std::memcpy(&r, &bits, sizeof(r));
    r = r * (1.5F - 0.5F * lengthSquared * r * r);
    x *= r;
    y *= r;
    z *= r;
}

// The blended matrix of one vertex, the influences summed in order with their stored weights.
template<int kBonesPerVertex>
inline void SkinBlendPose(const Matrix4x4f* poses, const void* influences, int vertex, float* m)
{
    if constexpr (kBonesPerVertex == 1)
    {
        const float* p = poses[static_cast<const int32_t*>(influences)[vertex]].m_Data;
        for (int e = 0; e < 16; ++e)
            m[e] = p[e];
    }
    else if constexpr (kBonesPerVertex == 2)
    {
        const BoneInfluence2& b = static_cast<const BoneInfluence2*>(influences)[vertex];
        const float* p0 = poses[b.boneIndex[0]].m_Data;
        const float* p1 = poses[b.boneIndex[1]].m_Data;
        const float w0 = b.weight[0], w1 = b.weight[1];
        for (int e = 0; e < 16; ++e)
            m[e] = w0 * p0[e] + w1 * p1[e];
    }
    else
    {
        const BoneInfluence& b = static_cast<const BoneInfluence*>(influences)[vertex];
        const float* p0 = poses[b.boneIndex[0]].m_Data;
        const float* p1 = poses[b.boneIndex[1]].m_Data;
        const float* p2 = poses[b.boneIndex[2]].m_Data;
        const float* p3 = poses[b.boneIndex[3]].m_Data;
        const float w0 = b.weight[0], w1 = b.weight[1], w2 = b.weight[2], w3 = b.weight[3];
        for (int e = 0; e < 16; ++e)
            m[e] = w0 * p0[e] + w1 * p1[e] + w2 * p2[e] + w3 * p3[e];
    }
}
} // namespace

void SkinMeshInfo::AllocatePose(int count)
{
    cachedPose = static_cast<Matrix4x4f*>(NERIN_MALLOC_ALIGNED(kMemSkinning, sizeof(Matrix4x4f) * size_t(count > 0 ? count : 0), 64));
}

void SkinMeshInfo::ReleasePose() const
{
    if (cachedPose != nullptr)
        NERIN_FREE(kMemSkinning, cachedPose);
}

template<TransformInstruction kInstruction, int kBonesPerVertex, bool kSkinNormals, bool kSkinTangents>
void SkinGeneric(SkinMeshInfo& info)
{
    static_assert(kInstruction == kNormal, "only the plain blended transform exists");
    static_assert(!kSkinTangents || kSkinNormals, "tangents are skinned only with normals");
    const int count = info.vertexCount;
    const uint8_t* src = static_cast<const uint8_t*>(info.srcVertices);
    uint8_t* dst = static_cast<uint8_t*>(info.destVertices);
    const int srcStride = info.srcStride, dstStride = info.destStride;
    const int normalOffset = info.normalOffset, tangentOffset = info.tangentOffset;
    const int copyOffset = info.copyDataOffset, copyWords = info.copyDataSize / 4;
    const Matrix4x4f* poses = info.cachedPose;
    const void* influences = info.compactSkin;

    for (int v = 0; v < count; ++v, src += srcStride, dst += dstStride)
    {
        float m[16];
        SkinBlendPose<kBonesPerVertex>(poses, influences, v, m);

        float p[3];
        std::memcpy(p, src, sizeof(p));
        const float out[3] = {m[0] * p[0] + m[4] * p[1] + m[8] * p[2] + m[12], m[1] * p[0] + m[5] * p[1] + m[9] * p[2] + m[13],
                              m[2] * p[0] + m[6] * p[1] + m[10] * p[2] + m[14]};
        std::memcpy(dst, out, sizeof(out));

        if constexpr (kSkinNormals)
        {
            float n[3];
            std::memcpy(n, src + normalOffset, sizeof(n));
            float x = m[0] * n[0] + m[4] * n[1] + m[8] * n[2];
            float y = m[1] * n[0] + m[5] * n[1] + m[9] * n[2];
            float z = m[2] * n[0] + m[6] * n[1] + m[10] * n[2];
            SkinNormalize(x, y, z);
            const float nOut[3] = {x, y, z};
            std::memcpy(dst + normalOffset, nOut, sizeof(nOut));
        }
        if constexpr (kSkinTangents)
        {
            float t[4];
            std::memcpy(t, src + tangentOffset, sizeof(t));
            float x = m[0] * t[0] + m[4] * t[1] + m[8] * t[2];
            float y = m[1] * t[0] + m[5] * t[1] + m[9] * t[2];
            float z = m[2] * t[0] + m[6] * t[1] + m[10] * t[2];
            SkinNormalize(x, y, z);
            const float tOut[3] = {x, y, z};
            std::memcpy(dst + tangentOffset, tOut, sizeof(tOut));
            // The handedness sign goes across as bits.
            std::memcpy(dst + tangentOffset + 12, src + tangentOffset + 12, 4);
        }
        if (copyWords > 0)
            std::memcpy(dst + copyOffset, src + copyOffset, size_t(copyWords) * 4);
    }
}

template void SkinGeneric<kNormal, 1, true, true>(SkinMeshInfo&);
template void SkinGeneric<kNormal, 2, true, true>(SkinMeshInfo&);
template void SkinGeneric<kNormal, 4, true, true>(SkinMeshInfo&);
template void SkinGeneric<kNormal, 1, true, false>(SkinMeshInfo&);
template void SkinGeneric<kNormal, 2, true, false>(SkinMeshInfo&);
template void SkinGeneric<kNormal, 4, true, false>(SkinMeshInfo&);
template void SkinGeneric<kNormal, 1, false, false>(SkinMeshInfo&);
template void SkinGeneric<kNormal, 2, false, false>(SkinMeshInfo&);
template void SkinGeneric<kNormal, 4, false, false>(SkinMeshInfo&);

void SkinMesh(SkinMeshInfo& info)
{
    const int bones = info.bonesPerVertex;
    if (info.skinNormals && info.skinTangents)
    {
        if (bones == 1)
            SkinGeneric<kNormal, 1, true, true>(info);
        else if (bones == 2)
            SkinGeneric<kNormal, 2, true, true>(info);
        else if (bones == 4)
            SkinGeneric<kNormal, 4, true, true>(info);
    }
    else if (info.skinNormals)
    {
        if (bones == 1)
            SkinGeneric<kNormal, 1, true, false>(info);
        else if (bones == 2)
            SkinGeneric<kNormal, 2, true, false>(info);
        else if (bones == 4)
            SkinGeneric<kNormal, 4, true, false>(info);
    }
    else
    {
        if (bones == 1)
            SkinGeneric<kNormal, 1, false, false>(info);
        else if (bones == 2)
            SkinGeneric<kNormal, 2, false, false>(info);
        else if (bones == 4)
            SkinGeneric<kNormal, 4, false, false>(info);
    }
}

void DeformSkinnedMesh(SkinMeshInfo& info)
{
    if (info.boneCount == 0)
    {
        if (info.vertexCount > 0 && info.srcStride > 0)
            std::memmove(info.destVertices, info.srcVertices, size_t(info.vertexCount) * size_t(info.srcStride));
        return;
    }
    SkinMesh(info);
}

void* DeformSkinnedMeshJob(void* info)
{
    DeformSkinnedMesh(*static_cast<SkinMeshInfo*>(info));
    return nullptr;
}
