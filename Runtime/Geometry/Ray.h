#pragma once
// Ray from an origin along a direction. Distances along the ray are in units of the direction's length;
// the engine passes unit directions.

#include "Runtime/Math/Vector3.h"

class Ray
{
public:
    Vector3f m_Origin;
    Vector3f m_Direction;

    constexpr Ray() : m_Origin(), m_Direction(0.0F, 0.0F, 1.0F) {}
    constexpr Ray(const Vector3f& origin, const Vector3f& direction) : m_Origin(origin), m_Direction(direction) {}

    const Vector3f& GetOrigin() const { return m_Origin; }
    const Vector3f& GetDirection() const { return m_Direction; }
    void SetOrigin(const Vector3f& origin) { m_Origin = origin; }
    void SetDirection(const Vector3f& direction) { m_Direction = direction; }
    // origin + direction * t.
    Vector3f GetPoint(float t) const { return m_Origin + m_Direction * t; }

    // Squared distance from p to the infinite line through the ray.
    float SqrDistToPoint(const Vector3f& p) const;
};
