#include "Runtime/Mesh/MeshBlendShape.h"

#include <algorithm>
#include <cmath>

namespace
{
const float kBlendShapeOffsetEpsilon = 1e-5F;

bool BlendShapeOffsetCounts(const Vector3f& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z) > kBlendShapeOffsetEpsilon;
}
} // namespace

void MeshBlendShape::SetVertices(const std::vector<Vector3f>& deltaVertices, const std::vector<Vector3f>& deltaNormals,
                                 const std::vector<Vector3f>& deltaTangents, std::vector<MeshBlendShapeVertex>& sharedVertices)
{
    firstVertex = uint32_t(sharedVertices.size());
    sharedVertices.reserve(sharedVertices.size() + deltaVertices.size());
    hasNormals = false;
    hasTangents = false;
    const Vector3f zero(0.0F, 0.0F, 0.0F);
    for (size_t i = 0; i < deltaVertices.size(); ++i)
    {
        const Vector3f& dv = deltaVertices[i];
        const Vector3f& dn = i < deltaNormals.size() ? deltaNormals[i] : zero;
        const Vector3f& dt = i < deltaTangents.size() ? deltaTangents[i] : zero;
        const bool normalCounts = !deltaNormals.empty() && BlendShapeOffsetCounts(dn);
        const bool tangentCounts = !deltaTangents.empty() && BlendShapeOffsetCounts(dt);
        hasNormals = hasNormals || normalCounts;
        hasTangents = hasTangents || tangentCounts;
        if (!BlendShapeOffsetCounts(dv) && !normalCounts && !tangentCounts)
            continue;
        MeshBlendShapeVertex entry;
        entry.vertex = dv;
        entry.normal = deltaNormals.empty() ? zero : dn;
        entry.tangent = deltaTangents.empty() ? zero : dt;
        entry.index = int32_t(i);
        sharedVertices.push_back(entry);
        aabbMinDelta = Vector3f(std::min(aabbMinDelta.x, dv.x), std::min(aabbMinDelta.y, dv.y), std::min(aabbMinDelta.z, dv.z));
        aabbMaxDelta = Vector3f(std::max(aabbMaxDelta.x, dv.x), std::max(aabbMaxDelta.y, dv.y), std::max(aabbMaxDelta.z, dv.z));
    }
    vertexCount = uint32_t(sharedVertices.size()) - firstVertex;
}

void MeshBlendShape::UpdateFlags(const std::vector<MeshBlendShapeVertex>& sharedVertices)
{
    hasNormals = false;
    hasTangents = false;
    const size_t end = std::min<size_t>(size_t(firstVertex) + vertexCount, sharedVertices.size());
    for (size_t i = firstVertex; i < end; ++i)
    {
        hasNormals = hasNormals || BlendShapeOffsetCounts(sharedVertices[i].normal);
        hasTangents = hasTangents || BlendShapeOffsetCounts(sharedVertices[i].tangent);
    }
}
