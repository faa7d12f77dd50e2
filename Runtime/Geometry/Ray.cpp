#include "Runtime/Geometry/Ray.h"

float Ray::SqrDistToPoint(const Vector3f& p) const
{
    Vector3f v = p - m_Origin;
    float t = Dot(v, m_Direction) / SqrMagnitude(m_Direction);
    return SqrMagnitude(p - (m_Origin + m_Direction * t));
}
