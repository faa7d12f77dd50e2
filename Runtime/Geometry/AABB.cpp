#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"

void AABB::GetVertices(Vector3f outVertices[8]) const
{
    Vector3f lo = m_Center - m_Extent;
    Vector3f hi = m_Center + m_Extent;
    for (int i = 0; i < 8; ++i)
        outVertices[i] = Vector3f((i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z);
}

void MinMaxAABB::GetVertices(Vector3f outVertices[8]) const
{
    const Vector3f& n = m_Min;
    const Vector3f& x = m_Max;
    outVertices[0] = Vector3f(n.x, n.y, n.z);
    outVertices[1] = Vector3f(x.x, n.y, n.z);
    outVertices[2] = Vector3f(x.x, x.y, n.z);
    outVertices[3] = Vector3f(n.x, x.y, n.z);
    outVertices[4] = Vector3f(n.x, n.y, x.z);
    outVertices[5] = Vector3f(x.x, n.y, x.z);
    outVertices[6] = Vector3f(x.x, x.y, x.z);
    outVertices[7] = Vector3f(n.x, x.y, x.z);
}

void CalculateClosestPoint(const Vector3f& p, const AABB& box, Vector3f& outPoint, float& outSqrDistance)
{
    Vector3f clamped;
    float sqrDistance = 0.0F;
    for (int i = 0; i < 3; ++i)
    {
        float d = p[i] - box.m_Center[i];
        float e = box.m_Extent[i];
        if (d < -e)
        {
            sqrDistance += Sqr(d + e);
            d = -e;
        }
        else if (d > e)
        {
            sqrDistance += Sqr(d - e);
            d = e;
        }
        clamped[i] = d;
    }

    if (sqrDistance != 0.0F)
    {
        outPoint = box.m_Center + clamped;
        outSqrDistance = sqrDistance;
    }
    else
    {
        outPoint = p;
        outSqrDistance = 0.0F;
    }
}

float CalculateSqrDistance(const Vector3f& p, const AABB& box)
{
    float sqrDistance = 0.0F;
    for (int i = 0; i < 3; ++i)
    {
        float d = p[i] - box.m_Center[i];
        float e = box.m_Extent[i];
        if (d < -e)
            sqrDistance += Sqr(d + e);
        else if (d > e)
            sqrDistance += Sqr(d - e);
    }
    return sqrDistance;
}

bool IsContainedInAABB(const AABB& inner, const AABB& outer)
{
    Vector3f innerMax = inner.m_Center + inner.m_Extent;
    Vector3f innerMin = inner.m_Center - inner.m_Extent;
    Vector3f outerMax = outer.m_Center + outer.m_Extent;
    Vector3f outerMin = outer.m_Center - outer.m_Extent;
    for (int i = 0; i < 3; ++i)
    {
        if (innerMax[i] > outerMax[i] || outerMin[i] > innerMin[i])
            return false;
    }
    return true;
}

MinMaxAABB AddAABB(const MinMaxAABB& a, const MinMaxAABB& b)
{
    MinMaxAABB result;
    if (a.IsValid())
        result = a;
    if (!b.IsValid())
        return result;
    result.Encapsulate(b);
    return result;
}

template<class MatrixType>
static Vector3f RotateExtentsImpl(const Vector3f& e, const MatrixType& m)
{
    Vector3f result;
    for (int i = 0; i < 3; ++i)
        result[i] = std::fabs(m.Get(i, 0) * e.x) + std::fabs(m.Get(i, 1) * e.y) + std::fabs(m.Get(i, 2) * e.z);
    return result;
}

Vector3f RotateExtents(const Vector3f& extent, const Matrix3x3f& m)
{
    return RotateExtentsImpl(extent, m);
}

Vector3f RotateExtents(const Vector3f& extent, const Matrix4x4f& m)
{
    return RotateExtentsImpl(extent, m);
}

void TransformAABB(const AABB& box, const Matrix4x4f& m, AABB& out)
{
    Vector3f extent = RotateExtents(box.m_Extent, m);
    out.m_Center = m.MultiplyPoint3(box.m_Center);
    out.m_Extent = extent;
}

void TransformAABBSlow(const AABB& box, const Matrix4x4f& m, AABB& out)
{
    Vector3f corners[8];
    box.GetVertices(corners);
    MinMaxAABB bounds;
    for (const Vector3f& corner : corners)
        bounds.Encapsulate(m.MultiplyPoint3(corner));
    out.m_Center = (bounds.m_Max + bounds.m_Min) * 0.5F;
    out.m_Extent = (bounds.m_Max - bounds.m_Min) * 0.5F;
}

void TransformAABB(const AABB& box, const Vector3f& position, const Quaternionf& rotation, AABB& out)
{
    Matrix3x3f m;
    QuaternionToMatrix(rotation, m);
    Vector3f extent = RotateExtents(box.m_Extent, m);
    out.m_Center = m.MultiplyPoint3(box.m_Center) + position;
    out.m_Extent = extent;
}

void InverseTransformAABB(const AABB& box, const Vector3f& position, const Quaternionf& rotation, AABB& out)
{
    Matrix3x3f m;
    QuaternionToMatrix(Conjugate(rotation), m);
    Vector3f extent = RotateExtents(box.m_Extent, m);
    out.m_Center = m.MultiplyPoint3(box.m_Center - position);
    out.m_Extent = extent;
}
