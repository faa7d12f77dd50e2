#pragma once
// Vertex welding: merges vertices of equal position before a mesh is cooked for physics. Each vertex is
// compared, exactly and coordinate by coordinate, with the kept vertices in its hash bucket (the hash of
// the coordinates' bit patterns, so +0 and -0 meet only when their buckets do, and a NaN never equals
// anything); with bone influences the four bones must also match and the four weights lie within
// 0.000001. Kept vertices keep their order, a duplicate maps to the first vertex of its position.
// Pure functions of their arguments, callable from any thread.

#include <cstdint>

#include "Runtime/Math/Vector3.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Utilities/dynamic_array.h"

// Fills remap (one entry per input vertex: its welded vertex). When something merged, shrinks the
// vertices (and influences) to the kept ones, rewrites every index through remap and returns true;
// otherwise changes neither array (remap is the identity) and returns false.
bool WeldVertexArray(dynamic_array<Vector3f>& vertices, dynamic_array<uint16_t>& indices, dynamic_array<uint16_t>& remap);
bool WeldVertexArray(dynamic_array<Vector3f>& vertices, dynamic_array<BoneInfluence>& influences, dynamic_array<uint16_t>& indices,
                     dynamic_array<uint16_t>& remap);
