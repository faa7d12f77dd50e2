#pragma once
// Geometry routines over plain and strided arrays: smooth vertex normals, the surface area of a
// triangle list, and the batching transform that writes several channels interleaved into one packed
// buffer. None allocates; indices must be below the vertex count.

#include <cstddef>
#include <cstdint>

#include "Runtime/Utilities/StrideIterator.h"

class Vector2f;
class Vector3f;
class Vector4f;
class Matrix4x4f;
class ColorRGBA32;

// Per vertex, the normalised sum of the unnormalised face normals (p1 - p0) x (p2 - p0) of the
// triangles using it; (0, 0, 0) for a vertex no triangle uses.
void CalculateNormals(StrideIterator<Vector3f> positions, const uint32_t* indices, int vertexCount, int triangleCount,
                      StrideIterator<Vector3f> normals);

// Transforms the vertices by the matrix in place, then sums the areas of the whole triangles.
float CalculateSurfaceArea(const Matrix4x4f& matrix, const uint32_t* indices, size_t indexCount, Vector3f* vertices, size_t vertexCount);

// Writes vertexCount vertices tightly packed, only the present channels (a null iterator is an absent
// channel; positions must be present): position by the matrix as a point, normal and tangent xyz by
// its upper 3x3 divided by the length of the first column (not renormalised), the rest unchanged.
void TransformVerticesStridedREF(StrideIterator<Vector3f> positions, StrideIterator<Vector3f> normals, StrideIterator<ColorRGBA32> colors,
                                 StrideIterator<Vector2f> uv0, StrideIterator<Vector2f> uv1, StrideIterator<Vector4f> tangents,
                                 uint8_t* destination, const Matrix4x4f& matrix, size_t vertexCount);
