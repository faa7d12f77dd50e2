#include "Runtime/Dynamics/SphereCollider.h"

#include <algorithm>
#include <cmath>

#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Filters/AABBUtility.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

NERIN_IMPLEMENT_CLASS(SphereCollider, nullptr, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(SphereCollider)
INSTANTIATE_TEMPLATE_TRANSFER(SphereCollider)

using namespace physkit;

SphereCollider::SphereCollider(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}

void SphereCollider::Reset()
{
    Super::Reset();
    m_Radius = 0.5F;
    m_Center = Vector3f(0.0F, 0.0F, 0.0F);
}

void SphereCollider::SmartReset()
{
    Super::SmartReset();
    AABB bounds;
    if (GetGameObjectPtr() != nullptr && CalculateLocalAABB(GetGameObject(), &bounds))
    {
        const Vector3f& e = bounds.GetExtent();
        SetRadius(std::max(e.x, std::max(e.y, e.z)));
        SetCenter(bounds.GetCenter());
        return;
    }
    SetRadius(0.5F);
    SetCenter(Vector3f(0.0F, 0.0F, 0.0F));
}

void SphereCollider::AwakeFromLoad(AwakeFromLoadMode mode)
{
    if (m_Shape)
    {
        SetRadius(m_Radius);
        SetCenter(m_Center);
    }
    Super::AwakeFromLoad(mode);
}

float SphereCollider::GetScaledRadius() const
{
    const Vector3f s = QueryTransform() ? GetTransform().GetWorldScaleLossy() : Vector3f(1.0F, 1.0F, 1.0F);
    const float largest = std::max(std::fabs(s.x), std::max(std::fabs(s.y), std::fabs(s.z)));
    return std::max(std::fabs(largest * m_Radius), 0.00001F);
}

Vector3f SphereCollider::GetGlobalCenter() const { return QueryTransform() ? GetTransform().TransformPoint(m_Center) : m_Center; }

AABB SphereCollider::GetBounds()
{
    if (!m_Shape)
        return Collider::GetBounds();
    const float radius = GetScaledRadius();
    return AABB(GetGlobalCenter(), Vector3f(radius, radius, radius));
}

void SphereCollider::Create(const Rigidbody* ignoreRigidbody)
{
    if (m_Shape)
        Cleanup();
    if (QueryTransform() == nullptr)
        return;
    ShapeDesc desc;
    desc.type = ShapeType::Sphere;
    desc.radius = GetScaledRadius();
    FinalizeCreate(desc, true, ignoreRigidbody);
}

void SphereCollider::ScaleChanged()
{
    const float radius = GetScaledRadius();
    ChangeShape([radius](ShapeDesc& desc) { desc.radius = radius; });
}

void SphereCollider::TransformChanged(int mask)
{
    Collider::TransformChanged(mask);
    UpdateShapePlacement(mask, true);
}

bool SphereCollider::GetRelativeToParentPositionAndRotation(Transform& transform, Transform& bodyTransform, Matrix4x4f& matrix)
{
    return GetRelativeToParentPositionAndRotationUtility(transform, bodyTransform, m_Center, matrix);
}

void SphereCollider::FetchPoseFromTransform() { FetchPoseFromTransformUtility(m_Center); }

void SphereCollider::SetRadius(float radius)
{
    m_Radius = radius;
    if (!m_Shape)
        return;
    ScaleChanged();
    RigidbodyMassDistributionChanged();
}

void SphereCollider::SetCenter(const Vector3f& center)
{
    m_Center = center;
    if (m_Shape)
        TransformChanged(kShapeMovedMask | Transform::kPositionChanged | Transform::kRotationChanged);
}

bool SphereCollider::CreateCCDSkeleton(float scale, CCDSkeleton& skeleton)
{
    const float r = GetScaledRadius() * scale;
    skeleton.points = {Vector3f(0.0F, -r, 0.0F), Vector3f(-r, 0.0F, 0.0F), Vector3f(0.0F, 0.0F, -r),
                       Vector3f(r, 0.0F, 0.0F),  Vector3f(0.0F, 0.0F, r),  Vector3f(0.0F, r, 0.0F)};
    skeleton.triangles = {0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 1, 5, 2, 1, 5, 3, 2, 5, 4, 3, 5, 1, 4};
    return true;
}
