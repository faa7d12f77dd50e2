#pragma once
// The blend-shape records a mesh holds: each shape names a run of entries in the mesh's shared array of
// per-vertex offsets. Here are the records, their stored layout (the name, then the run and bounds, then
// two flag bytes with no padding after them) and the building of one shape's run; the weighting and
// blending of shapes belong to skinning (Runtime/Filters/Deformation/BlendShapes.h).

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/SerializeUtility.h"

struct MeshBlendShapeVertex
{
    Vector3f vertex = Vector3f(0.0F, 0.0F, 0.0F);   // position offset
    Vector3f normal = Vector3f(0.0F, 0.0F, 0.0F);   // normal offset
    Vector3f tangent = Vector3f(0.0F, 0.0F, 0.0F);  // offset of the tangent's xyz
    int32_t index = 0;                              // the mesh vertex the offsets apply to

    DECLARE_SERIALIZE_NO_PPTR(MeshBlendShapeVertex)
};

struct MeshBlendShape
{
    std::string name;
    uint32_t firstVertex = 0;  // first entry in the mesh's shared offset array
    uint32_t vertexCount = 0;  // entries of this shape
    Vector3f aabbMinDelta = Vector3f(0.0F, 0.0F, 0.0F);
    Vector3f aabbMaxDelta = Vector3f(0.0F, 0.0F, 0.0F);
    bool hasNormals = false;
    bool hasTangents = false;

    // Appends an entry to the shared array for every vertex with an offset longer than 1e-5 (one offset
    // per mesh vertex in each list; the normal and tangent lists may be empty), and sets the run, the
    // flags and the bound offsets, which only widen from their current values.
    void SetVertices(const std::vector<Vector3f>& deltaVertices, const std::vector<Vector3f>& deltaNormals,
                     const std::vector<Vector3f>& deltaTangents, std::vector<MeshBlendShapeVertex>& sharedVertices);
    // Recomputes both flags from the shape's run.
    void UpdateFlags(const std::vector<MeshBlendShapeVertex>& sharedVertices);

    DECLARE_SERIALIZE_NO_PPTR(MeshBlendShape)
};

template<class TransferFunction>
void MeshBlendShapeVertex::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(vertex, "vertex");
    transfer.Transfer(normal, "normal");
    transfer.Transfer(tangent, "tangent");
    transfer.Transfer(index, "index");
}

template<class TransferFunction>
void MeshBlendShape::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(1);
    transfer.Transfer(name, "name");
    transfer.Transfer(firstVertex, "firstVertex");
    transfer.Transfer(vertexCount, "vertexCount");
    transfer.Transfer(aabbMinDelta, "aabbMinDelta");
    transfer.Transfer(aabbMaxDelta, "aabbMaxDelta");
    transfer.Transfer(hasNormals, "hasNormals");
    transfer.Transfer(hasTangents, "hasTangents");
}
