#include "Runtime/Dynamics/CapsuleCollider.h"

#include <algorithm>
#include <cmath>

#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Filters/AABBUtility.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

NERIN_IMPLEMENT_CLASS(CapsuleCollider, nullptr, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(CapsuleCollider)
INSTANTIATE_TEMPLATE_TRANSFER(CapsuleCollider)

using namespace physkit;

namespace
{
    constexpr float kQuarterTurn = 3.1415927F * 0.5F;
    constexpr float kHalfTurn = 3.1415927F;
    constexpr float kSmallestSize = 0.00001F;
} // namespace

CapsuleCollider::CapsuleCollider(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}

void CapsuleCollider::Reset()
{
    Super::Reset();
    m_Radius = 0.5F;
    m_Height = 1.0F;
    m_Direction = 1;
    m_Center = Vector3f(0.0F, 0.0F, 0.0F);
}

void CapsuleCollider::SmartReset()
{
    Super::SmartReset();
    AABB bounds;
    if (GetGameObjectPtr() != nullptr && CalculateLocalAABB(GetGameObject(), &bounds))
    {
        const Vector3f& e = bounds.GetExtent();
        SetRadius(std::max(e.x, e.z));
        SetHeight(e.y * 2.0F);
        SetCenter(bounds.GetCenter());
        return;
    }
    SetRadius(0.5F);
    SetHeight(1.0F);
    SetCenter(Vector3f(0.0F, 0.0F, 0.0F));
}

void CapsuleCollider::AwakeFromLoad(AwakeFromLoadMode mode)
{
    if (m_Shape)
    {
        SetRadius(m_Radius);
        SetHeight(m_Height);
        SetCenter(m_Center);
        SetDirection(m_Direction);
    }
    Super::AwakeFromLoad(mode);
}

std::pair<float, float> CapsuleCollider::GetGlobalExtents() const
{
    const Vector3f s = QueryTransform() ? GetTransform().GetWorldScaleLossy() : Vector3f(1.0F, 1.0F, 1.0F);
    const float width = std::max(std::fabs(s.x), std::fabs(s.z)) * m_Radius;
    const float radius = std::max(width, kSmallestSize);
    const float height = std::max(std::max(std::fabs(s.y * m_Height), kSmallestSize) - 2.0F * width, kSmallestSize);
    return {radius, height};
}

Vector3f CapsuleCollider::GetGlobalCenter() const { return QueryTransform() ? GetTransform().TransformPoint(m_Center) : m_Center; }

Quaternionf CapsuleCollider::GetRotation() const
{
    const Quaternionf world = QueryTransform() ? GetTransform().GetRotation() : Quaternionf::identity;
    switch (m_Direction)
    {
        case 0: return world * AxisAngleToQuaternion(Vector3f(0.0F, 0.0F, 1.0F), kQuarterTurn);
        case 2: return world * AxisAngleToQuaternion(Vector3f(1.0F, 0.0F, 0.0F), kQuarterTurn);
        default: return world * AxisAngleToQuaternion(Vector3f(1.0F, 0.0F, 0.0F), kHalfTurn);
    }
}

Matrix4x4f CapsuleCollider::CalculateTransform() const { return PoseMatrix(GetGlobalCenter(), GetRotation()); }

AABB CapsuleCollider::GetBounds()
{
    if (!m_Shape)
        return Collider::GetBounds();
    const auto [radius, height] = GetGlobalExtents();
    const Matrix4x4f matrix = CalculateTransform();
    const Vector3f a = matrix.MultiplyPoint3(Vector3f(0.0F, height * 0.5F, 0.0F));
    const Vector3f b = matrix.MultiplyPoint3(Vector3f(0.0F, -height * 0.5F, 0.0F));
    const Vector3f lowest(std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z));
    const Vector3f highest(std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z));
    const Vector3f widen(radius, radius, radius);
    return AABB((lowest + highest) * 0.5F, (highest - lowest) * 0.5F + widen);
}

void CapsuleCollider::Create(const Rigidbody* ignoreRigidbody)
{
    if (m_Shape)
        Cleanup();
    if (QueryTransform() == nullptr)
        return;
    ShapeDesc desc;
    desc.type = ShapeType::Capsule;
    const auto [radius, height] = GetGlobalExtents();
    desc.radius = radius;
    desc.height = height;
    FinalizeCreate(desc, true, ignoreRigidbody);
}

void CapsuleCollider::ScaleChanged()
{
    const auto [radius, height] = GetGlobalExtents();
    ChangeShape([radius = radius, height = height](ShapeDesc& desc) {
        desc.radius = radius;
        desc.height = height;
    });
}

void CapsuleCollider::TransformChanged(int mask)
{
    Collider::TransformChanged(mask);
    UpdateShapePlacement(mask, true);
}

bool CapsuleCollider::GetRelativeToParentPositionAndRotation(Transform&, Transform& bodyTransform, Matrix4x4f& matrix)
{
    matrix = bodyTransform.GetWorldToLocalMatrixNoScale() * CalculateTransform();
    return CheckRelativePose(matrix);
}

void CapsuleCollider::FetchPoseFromTransform()
{
    PhysicsKit* kit = Kit();
    if (kit == nullptr || !m_Shape)
        return;
    const ActorHandle actor = kit->GetShapeActor(m_Shape);
    kit->SetGlobalPosition(actor, GetGlobalCenter());
    kit->SetGlobalRotation(actor, GetRotation());
}

void CapsuleCollider::SetRadius(float radius)
{
    m_Radius = radius;
    if (!m_Shape)
        return;
    ScaleChanged();
    RigidbodyMassDistributionChanged();
}

void CapsuleCollider::SetHeight(float height)
{
    m_Height = height;
    if (!m_Shape)
        return;
    ScaleChanged();
    RigidbodyMassDistributionChanged();
}

void CapsuleCollider::SetDirection(int direction)
{
    m_Direction = direction;
    TransformChanged(kShapeMovedMask);
}

void CapsuleCollider::SetCenter(const Vector3f& center)
{
    m_Center = center;
    if (m_Shape)
        TransformChanged(kShapeMovedMask | Transform::kPositionChanged | Transform::kRotationChanged);
}

bool CapsuleCollider::CreateCCDSkeleton(float scale, CCDSkeleton& skeleton)
{
    const auto [radius, height] = GetGlobalExtents();
    const float r = radius * scale;
    const float h = height * scale;
    skeleton.points = {Vector3f(0.0F, -r - h, 0.0F), Vector3f(-r, -h, 0.0F), Vector3f(0.0F, -h, -r), Vector3f(r, -h, 0.0F),
                       Vector3f(0.0F, -h, r),        Vector3f(-r, h, 0.0F),  Vector3f(0.0F, h, -r),  Vector3f(r, h, 0.0F),
                       Vector3f(0.0F, h, r),         Vector3f(0.0F, r + h, 0.0F)};
    skeleton.triangles = {0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 1, 1, 5, 6, 1, 6, 2, 2, 6, 7, 2, 7, 3,
                          3, 7, 8, 3, 8, 4, 4, 8, 5, 4, 5, 1, 9, 6, 5, 9, 7, 6, 9, 8, 7, 9, 5, 8};
    return true;
}
