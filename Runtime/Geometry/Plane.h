#pragma once
// Plane with unit normal and distance: the signed distance of p is dot(normal, p) + distance, positive
// on the side the normal points to. A frustum is six planes with inward normals.

#include "Runtime/Math/Vector3.h"

class Plane
{
public:
    Vector3f normal;
    float distance;

    constexpr Plane() : normal(), distance(0.0F) {}
    constexpr Plane(const Vector3f& n, float d) : normal(n), distance(d) {}
    constexpr Plane(float a, float b, float c, float d) : normal(a, b, c), distance(d) {}

    void SetABCD(float a, float b, float c, float d) { normal.Set(a, b, c); distance = d; }
    // Plane through p with the unit normal n.
    void SetNormalAndPosition(const Vector3f& n, const Vector3f& p) { normal = n; distance = -Dot(n, p); }
    // Scales normal and distance so the normal has unit length.
    void NormalizeRobust()
    {
        float invLength;
        normal = ::NormalizeRobust(normal, invLength);
        distance *= invLength;
    }

    const Vector3f& GetNormal() const { return normal; }
    float GetDistance() const { return distance; }
    float GetDistanceToPoint(const Vector3f& p) const { return Dot(normal, p) + distance; }
};
