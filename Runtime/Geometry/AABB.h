#pragma once
// Axis-aligned boxes in two forms. AABB is centre and extent (half size per axis, non-negative for a
// proper box); it is the serialized form. MinMaxAABB is minimum and maximum corners; its empty state
// (minimum +infinity, maximum -infinity) starts every accumulation of bounds. All operations are
// inline-cheap, allocation-free and pure.

#include "Runtime/Math/Vector3.h"

class Matrix3x3f;
class Matrix4x4f;
class Quaternionf;
class MinMaxAABB;

class AABB
{
public:
    Vector3f m_Center;
    Vector3f m_Extent;

    constexpr AABB() : m_Center(), m_Extent() {}
    constexpr AABB(const Vector3f& center, const Vector3f& extent) : m_Center(center), m_Extent(extent) {}
    explicit AABB(const MinMaxAABB& box);

    AABB& operator=(const MinMaxAABB& box);

    void SetCenterAndExtent(const Vector3f& center, const Vector3f& extent) { m_Center = center; m_Extent = extent; }
    Vector3f& GetCenter() { return m_Center; }
    const Vector3f& GetCenter() const { return m_Center; }
    Vector3f& GetExtent() { return m_Extent; }
    const Vector3f& GetExtent() const { return m_Extent; }
    Vector3f GetMin() const { return m_Center - m_Extent; }
    Vector3f GetMax() const { return m_Center + m_Extent; }

    // Corner i takes centre + extent on x when bit 0 of i is set, on y for bit 1, on z for bit 2, else
    // centre - extent.
    void GetVertices(Vector3f outVertices[8]) const;
    // Boundary inclusive.
    bool IsInside(const Vector3f& p) const
    {
        return std::fabs(p.x - m_Center.x) <= m_Extent.x && std::fabs(p.y - m_Center.y) <= m_Extent.y &&
               std::fabs(p.z - m_Center.z) <= m_Extent.z;
    }
    // Grows the box to contain p.
    void Encapsulate(const Vector3f& p)
    {
        Vector3f hi = Max(p, m_Center + m_Extent);
        Vector3f lo = Min(p, m_Center - m_Extent);
        m_Center = (hi + lo) * 0.5F;
        m_Extent = (hi - lo) * 0.5F;
    }
    void Expand(float amount) { m_Extent += Vector3f(amount, amount, amount); }

    bool operator==(const AABB& b) const { return m_Center == b.m_Center && m_Extent == b.m_Extent; }
    bool operator!=(const AABB& b) const { return !(*this == b); }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Center, "m_Center");
        transfer.Transfer(m_Extent, "m_Extent");
    }
    static const char* GetTypeString() { return "AABB"; }

    static const AABB zero;
};

inline constexpr AABB AABB::zero;

class MinMaxAABB
{
public:
    Vector3f m_Min;
    Vector3f m_Max;

    // The empty box.
    constexpr MinMaxAABB() : m_Min(Vector3f::infinityVec), m_Max(-Vector3f::infinity, -Vector3f::infinity, -Vector3f::infinity) {}
    constexpr MinMaxAABB(const Vector3f& minimum, const Vector3f& maximum) : m_Min(minimum), m_Max(maximum) {}
    explicit MinMaxAABB(const AABB& box) : m_Min(box.GetMin()), m_Max(box.GetMax()) {}

    void Init()
    {
        m_Min = Vector3f::infinityVec;
        m_Max = -Vector3f::infinityVec;
    }
    const Vector3f& GetMin() const { return m_Min; }
    const Vector3f& GetMax() const { return m_Max; }
    Vector3f GetCenter() const { return (m_Min + m_Max) * 0.5F; }
    Vector3f GetExtent() const { return (m_Max - m_Min) * 0.5F; }
    Vector3f GetSize() const { return m_Max - m_Min; }

    // Valid unless the minimum is +infinity on all three axes or the maximum -infinity on all three.
    bool IsValid() const { return !(m_Min == Vector3f::infinityVec || m_Max == -Vector3f::infinityVec); }

    // Corners walking around each face, the z = minimum face first (a different order from AABB's).
    void GetVertices(Vector3f outVertices[8]) const;
    // Boundary inclusive.
    bool IsInside(const Vector3f& p) const
    {
        return p.x >= m_Min.x && p.x <= m_Max.x && p.y >= m_Min.y && p.y <= m_Max.y && p.z >= m_Min.z && p.z <= m_Max.z;
    }
    void Encapsulate(const Vector3f& p)
    {
        m_Min = Min(m_Min, p);
        m_Max = Max(m_Max, p);
    }
    // Grows the box to contain the other box's two extreme corners.
    void Encapsulate(const AABB& box)
    {
        Encapsulate(box.m_Center + box.m_Extent);
        Encapsulate(box.m_Center - box.m_Extent);
    }
    void Encapsulate(const MinMaxAABB& box)
    {
        m_Min = Min(m_Min, box.m_Min);
        m_Max = Max(m_Max, box.m_Max);
    }
};

inline AABB::AABB(const MinMaxAABB& box) : m_Center(box.GetCenter()), m_Extent(box.GetExtent()) {}
inline AABB& AABB::operator=(const MinMaxAABB& box)
{
    m_Center = box.GetCenter();
    m_Extent = box.GetExtent();
    return *this;
}

// Nearest point of the box to p and its squared distance; a point inside or on the box is returned
// itself with distance 0.
void CalculateClosestPoint(const Vector3f& p, const AABB& box, Vector3f& outPoint, float& outSqrDistance);
// Squared distance from p to the box, 0 inside.
float CalculateSqrDistance(const Vector3f& p, const AABB& box);
// True when inner lies entirely inside outer, boundary inclusive.
bool IsContainedInAABB(const AABB& inner, const AABB& outer);
// Union of two boxes; an invalid (empty) box contributes nothing.
MinMaxAABB AddAABB(const MinMaxAABB& a, const MinMaxAABB& b);

// Extent of the box after rotation by the upper 3x3 of m (absolute values, so never negative).
Vector3f RotateExtents(const Vector3f& extent, const Matrix3x3f& m);
Vector3f RotateExtents(const Vector3f& extent, const Matrix4x4f& m);
// Box around the box transformed by the affine part of m (centre as a point, extent through
// RotateExtents).
void TransformAABB(const AABB& box, const Matrix4x4f& m, AABB& out);
// Box around the eight corners transformed by the affine part of m.
void TransformAABBSlow(const AABB& box, const Matrix4x4f& m, AABB& out);
// Box moved by the rigid transform (position, rotation), and by its inverse.
void TransformAABB(const AABB& box, const Vector3f& position, const Quaternionf& rotation, AABB& out);
void InverseTransformAABB(const AABB& box, const Vector3f& position, const Quaternionf& rotation, AABB& out);
