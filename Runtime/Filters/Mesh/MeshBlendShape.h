#pragma once
// The blend-shape records a mesh holds: each shape names a run of entries in the mesh's shared array of
// per-vertex offsets. The operations on shapes belong to skinning; here are the records and their
// stored layout (the name, then the run and bounds, then two flag bytes with no padding after them).

#include <cstdint>
#include <string>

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
