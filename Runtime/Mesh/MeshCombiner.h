#pragma once
// Combining the vertices and triangles of several mesh instances into one target mesh, for the script
// call that combines meshes and for static batching (which runs the vertex and index steps separately,
// the second with caller-given base vertices). An instance is usable when it has a mesh, names one of
// its submeshes and the mesh holds its vertices in memory; only usable instances contribute. All
// vertices of a usable instance's mesh are copied, only the named submesh's triangles. Channels are
// read and written as floats (colours as four bytes); an instance lacking a channel the target has
// gets its default. Mirrored instances (negative determinant) get their triangle lists reversed.
//
// Indices are 16 bits: a combination of more than 65535 vertices is refused with an error and the
// target is left unchanged. Main thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/dynamic_array.h"

class Mesh;

struct CombineInstance
{
    // May be null.
    Mesh* mesh = nullptr;
    int32_t subMesh = 0;
    Matrix4x4f matrix = Matrix4x4f::identity;
    // Scale (x, y) and offset (z, w) of the lightmap coordinates.
    Vector4f lightmapScaleOffset = Vector4f(1.0F, 1.0F, 0.0F, 0.0F);
    // First vertex of the instance in the target; read only when the caller asks for base vertices.
    int32_t baseVertex = 0;
};
typedef std::vector<CombineInstance> CombineInstances;

// Checks the inputs (logging what it refuses), then combines: the vertex step under the target's own
// name, the index step without base vertices, then the target's bounds and vertex format.
void CombineMeshes(const CombineInstances& instances, Mesh& target, bool mergeSubMeshes, bool useTransforms);

// Replaces the target's vertices (and skin) by those of the usable instances and names it; false,
// leaving the target as it was, when the total exceeds 65535 vertices.
bool CombineMeshVerticesForStaticBatching(const CombineInstances& instances, const std::string& name, Mesh& target, bool useTransforms);
// Replaces the target's submeshes by the instances' triangles: one submesh when merging, else one per
// instance (empty for an unusable one).
void CombineMeshIndicesForStaticBatching(const CombineInstances& instances, Mesh& target, bool mergeSubMeshes, bool useVertexOffsets);

// Appends one instance's triangle list, rebased and reversed for a mirrored matrix, to `output`; returns
// the number appended. vertexOffset is the running first vertex (read and advanced) unless
// useVertexOffsets takes the instance's baseVertex. `scratch` is reused between calls.
int ExtractMeshIndices(dynamic_array<uint32_t, 16, kMemGeometryTempId>& scratch, const CombineInstance& instance, bool useVertexOffsets,
                       int& vertexOffset, dynamic_array<uint16_t>& output);
