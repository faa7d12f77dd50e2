#pragma once
// Sphere as centre and radius.

#include "Runtime/Math/Vector3.h"

class Sphere
{
public:
    Vector3f m_Center;
    float m_Radius;

    constexpr Sphere() : m_Center(), m_Radius(0.0F) {}
    constexpr Sphere(const Vector3f& center, float radius) : m_Center(center), m_Radius(radius) {}

    void Set(const Vector3f& center, float radius) { m_Center = center; m_Radius = radius; }
    // The sphere around the origin holding the points: centre (0, 0, 0), radius the largest |point|
    // (0 for no points). It is not a fitted sphere.
    void Set(const Vector3f* points, int count);

    Vector3f& GetCenter() { return m_Center; }
    const Vector3f& GetCenter() const { return m_Center; }
    float& GetRadius() { return m_Radius; }
    float GetRadius() const { return m_Radius; }
};

// Radius of the smallest sphere holding both spheres.
float MergeSpheresRadius(const Sphere& a, const Sphere& b);
// The smallest sphere holding both spheres.
Sphere MergeSpheres(const Sphere& a, const Sphere& b);
