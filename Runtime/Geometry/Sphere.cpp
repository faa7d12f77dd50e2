#include "Runtime/Geometry/Sphere.h"

void Sphere::Set(const Vector3f* points, int count)
{
    m_Center = Vector3f::zero;
    float sqrRadius = 0.0F;
    for (int i = 0; i < count; ++i)
        sqrRadius = Max(sqrRadius, SqrMagnitude(points[i]));
    m_Radius = std::sqrt(sqrRadius);
}

float MergeSpheresRadius(const Sphere& a, const Sphere& b)
{
    float sqrDist = SqrMagnitude(b.m_Center - a.m_Center);
    float radiusDelta = b.m_Radius - a.m_Radius;
    if (radiusDelta * radiusDelta >= sqrDist)
        return b.m_Radius >= a.m_Radius ? b.m_Radius : a.m_Radius;
    return (a.m_Radius + std::sqrt(sqrDist) + b.m_Radius) * 0.5F;
}

Sphere MergeSpheres(const Sphere& a, const Sphere& b)
{
    Vector3f offset = b.m_Center - a.m_Center;
    float sqrDist = SqrMagnitude(offset);
    float radiusDelta = b.m_Radius - a.m_Radius;
    if (radiusDelta * radiusDelta >= sqrDist)
        return b.m_Radius >= a.m_Radius ? b : a;

    float dist = std::sqrt(sqrDist);
    Sphere result(a.m_Center, (a.m_Radius + dist + b.m_Radius) * 0.5F);
    if (dist > 0.000001F)
    {
        float k = float(double(radiusDelta + dist) / (2.0 * double(dist)));
        result.m_Center += offset * k;
    }
    return result;
}
