#pragma once
// Corner points and bounding spheres of camera frustums and of slices of them, and the hulls that shadow
// and light culling build from them. A frustum corner array holds eight points: the near face at clip
// (x, y) = (-1, -1), (1, -1), (1, 1), (-1, 1), then the far face in the same order (corner i + 4 lies
// behind corner i). Polygon sets store their vertices back to back with one byte of vertex count per
// polygon. Everything works on caller arrays and fixed local buffers.

#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"
#include <cstdint>

class Matrix4x4f;
class MinMaxAABB;
class Plane;

// World-space corners of the frustum whose clip-to-world matrix is given; a corner with |w| not above
// 1e-7 becomes (0, 0, 0).
void GetFrustumPoints(const Matrix4x4f& clipToWorld, Vector3f outCorners[8]);
// Corners of the slice between two fractions (0 near, 1 far) of the frustum's depth.
void GetFrustumPortion(const Vector3f corners[8], float nearFraction, float farFraction, Vector3f outCorners[8]);
// A sphere holding the slice, from its corners 0, 3, 5 and 7.
void CalculateBoundingSphereFromFrustumPoints(const Vector3f corners[8], Vector3f& outCenter, float& outRadius);
// The sphere through four points; four coplanar points give non-finite values.
void CalculateSphereFrom4Points(const Vector3f points[4], Vector3f& outCenter, float& outRadius);

// Clips one convex polygon of vertexCount vertices by the plane, keeping the part on its positive side.
// The vertices written to outVertices (at most vertexCount + 1) are counted in outCount; every crossing
// point is also appended to capVertices at *capCount, which the caller shares between the polygons
// clipped by one plane. False when nothing is left (fewer than three input vertices included).
bool ClipPolysByPlane(int vertexCount, const Vector3f* vertices, const Plane& plane, uint8_t* outCount,
    Vector3f* outVertices, int* capCount, Vector3f* capVertices);

// Grows bounds (set empty by the caller) by the projected vertices of the part of a convex hull on the
// positive side of the plane, then clamps its x and y to -1..1. At most 64 polygons of 128 vertices
// together; more is ignored.
void CalcHullBounds(const Vector3f* vertices, const uint8_t* vertexCounts, uint8_t polygonCount, const Plane& plane,
    const Matrix4x4f& matrix, MinMaxAABB& bounds);

// Appends to outPoints the vertices of the frustum slice clipped to the scene box, each followed by the
// point where the ray from it toward the light leaves the scene box. Nothing is appended when the slice
// lies outside the box.
void CalculateFocusedLightHull(const Vector3f corners[8], const Vector3f& lightDir, const MinMaxAABB& sceneBounds,
    dynamic_array<Vector3f>& outPoints);
