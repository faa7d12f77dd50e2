#include "Runtime/Filters/Deformation/BlendShapes.h"

#include <cmath>
#include <cstring>

#include "Runtime/Filters/Deformation/SkinMeshInfo.h"
#include "Runtime/Mesh/MeshBlendShape.h"

namespace
{
inline void BlendShapeAddScaled(uint8_t* at, float weight, const Vector3f& offset)
{
    float v[3];
    std::memcpy(v, at, sizeof(v));
    v[0] += weight * offset.x;
    v[1] += weight * offset.y;
    v[2] += weight * offset.z;
    std::memcpy(at, v, sizeof(v));
}
} // namespace

bool HasWeight(float weight)
{
    return std::fabs(weight) > 0.0001F;
}

void ApplyBlendShapes(SkinMeshInfo& info, uint8_t* destination)
{
    const int count = info.blendshapeCount;
    bool anyNormals = false, anyTangents = false;
    for (int k = 0; k < count; ++k)
        if (HasWeight(info.blendshapeWeights[k]))
        {
            anyNormals = anyNormals || info.blendshapes[k].hasNormals;
            anyTangents = anyTangents || info.blendshapes[k].hasTangents;
        }

    if (info.vertexCount > 0 && info.srcStride > 0)
        std::memcpy(destination, info.srcVertices, size_t(info.vertexCount) * size_t(info.srcStride));

    bool normals = false, tangents = false;
    if (info.skinNormals && info.skinTangents && anyNormals && anyTangents)
        normals = tangents = true;
    else if (info.skinNormals && anyNormals)
        normals = true;

    const size_t stride = size_t(info.srcStride);
    for (int k = 0; k < count; ++k)
    {
        const float w = info.blendshapeWeights[k];
        if (!HasWeight(w))
            continue;
        const MeshBlendShape& shape = info.blendshapes[k];
        const MeshBlendShapeVertex* entries = info.blendshapeVertices + shape.firstVertex;
        for (uint32_t e = 0; e < shape.vertexCount; ++e)
        {
            const MeshBlendShapeVertex& entry = entries[e];
            if (entry.index < 0 || entry.index >= info.vertexCount)
                continue;
            uint8_t* p = destination + size_t(entry.index) * stride;
            BlendShapeAddScaled(p, w, entry.vertex);
            if (normals)
                BlendShapeAddScaled(p + info.normalOffset, w, entry.normal);
            if (tangents)
                BlendShapeAddScaled(p + info.tangentOffset, w, entry.tangent);
        }
    }
}
