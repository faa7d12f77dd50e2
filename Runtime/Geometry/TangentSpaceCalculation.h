#pragma once
// Per-vertex tangent frames of an indexed triangle mesh: the tangent follows increasing u, the binormal
// increasing v, and the normal is the given one. Every triangle contributes equally, whatever its area.

#include <cstdint>

class Vector2f;
class Vector3f;
class Matrix3x3f;

// outFrames[i] gets tangent, binormal and normal as columns 0, 1, 2 (not made orthogonal to each
// other). positions, uvs, normals and outFrames have vertexCount entries, indices 3 * triangleCount;
// triangles naming a vertex outside the arrays are skipped. Two vertex-count work arrays are allocated
// under the geometry temporary label and freed before returning.
void CreateTangentSpaceTangents(const Vector3f* positions, const Vector2f* uvs, const Vector3f* normals,
    Matrix3x3f* outFrames, uint32_t vertexCount, const uint32_t* indices, uint32_t triangleCount);
