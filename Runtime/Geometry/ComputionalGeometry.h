#pragma once
// Polygon clipping with an on-plane tolerance and small area measures of triangles and boxes, among them
// projected areas under a radial perspective (each point's distance from the origin taking the place of
// depth). Areas in the xy plane use the shoelace sum of (x_j - x_i) * (y_j + y_i) over the edges i -> j.

#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include <cstdint>

class Plane;

// Clips a convex polygon by the plane keeping its positive side; vertices within 0.001 of the plane
// count as on it and are kept. classes (vertexCount bytes) receives +1, 0 or -1 per vertex; out needs
// room for vertexCount + 1 vertices. Returns the number of vertices written (vertexCount itself when
// it is not positive).
int ClipPolygonAgainstPlane(int vertexCount, const Vector3f* vertices, const Plane& plane, int8_t* classes, Vector3f* out);

float SignedTriangleArea2D(const Vector2f& a, const Vector2f& b, const Vector2f& c);
float SignedTriangleArea2D(const Vector2f points[3]);
// The same ignoring z.
float SignedTriangleArea2D(const Vector3f& a, const Vector3f& b, const Vector3f& c);
float TriangleArea3D(const Vector3f& a, const Vector3f& b, const Vector3f& c);

// Sum of the six projected face areas of a box whose corners are in AABB::GetVertices order (twice the
// area of its outline).
float CalculateProjectedBoxArea2D(const Vector3f corners[8]);

// Areas after scaling each point's x and y by k / (|point| * a + b).
float CalculateTriangleAreaRadialFrustum2(const Vector3f triangle[3], float a, float b, float k);
float CalculateBoxAreaRadialFrustum2(const Vector3f corners[8], float a, float b, float k);
// The same with a, b and k from a field of view in degrees, near and far distances and a scale.
float CalculateTriangleAreaRadialFrustum(const Vector3f triangle[3], float fov, float zNear, float zFar, float scale);
float CalculateBoxAreaRadialFrustum(const Vector3f corners[8], float fov, float zNear, float zFar, float scale);

// Area measure of a triangle seen from viewPosition: area * sin^2(fov / 2) * a * b * |cos| / distance,
// with the cosine between the view direction and the triangle normal and the distance to its centroid.
float CalculateTriangleAreaRotationless(const Vector3f triangle[3], float fov, float a, float b, const Vector3f& viewPosition);
