#include "Runtime/Dynamics/BoxCollider.h"

#include <cmath>

#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Filters/AABBUtility.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

NERIN_IMPLEMENT_CLASS(BoxCollider, nullptr, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(BoxCollider)
INSTANTIATE_TEMPLATE_TRANSFER(BoxCollider)

using namespace physkit;

BoxCollider::BoxCollider(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}

void BoxCollider::Reset()
{
    Super::Reset();
    m_Center = Vector3f(0.0F, 0.0F, 0.0F);
    m_Size = Vector3f(1.0F, 1.0F, 1.0F);
}

void BoxCollider::SmartReset()
{
    Super::SmartReset();
    AABB bounds;
    if (GetGameObjectPtr() != nullptr && CalculateLocalAABB(GetGameObject(), &bounds))
    {
        SetSize(bounds.GetExtent() * 2.0F);
        SetCenter(bounds.GetCenter());
        return;
    }
    SetSize(Vector3f(1.0F, 1.0F, 1.0F));
    SetCenter(Vector3f(0.0F, 0.0F, 0.0F));
}

void BoxCollider::AwakeFromLoad(AwakeFromLoadMode mode)
{
    if (m_Shape)
    {
        SetSize(m_Size);
        SetCenter(m_Center);
    }
    Super::AwakeFromLoad(mode);
}

Vector3f BoxCollider::GetGlobalExtents() const
{
    const Vector3f scale = QueryTransform() ? GetTransform().GetWorldScaleLossy() : Vector3f(1.0F, 1.0F, 1.0F);
    return Vector3f(std::fabs(scale.x * m_Size.x * 0.5F), std::fabs(scale.y * m_Size.y * 0.5F), std::fabs(scale.z * m_Size.z * 0.5F));
}

Vector3f BoxCollider::GetGlobalCenter() const { return QueryTransform() ? GetTransform().TransformPoint(m_Center) : m_Center; }

void BoxCollider::Create(const Rigidbody* ignoreRigidbody)
{
    if (m_Shape)
        Cleanup();
    if (QueryTransform() == nullptr)
        return;
    ShapeDesc desc;
    desc.type = ShapeType::Box;
    desc.halfExtents = GetGlobalExtents();
    FinalizeCreate(desc, true, ignoreRigidbody);
}

void BoxCollider::ScaleChanged()
{
    const Vector3f extents = GetGlobalExtents();
    ChangeShape([&](ShapeDesc& desc) { desc.halfExtents = extents; });
}

void BoxCollider::TransformChanged(int mask)
{
    Collider::TransformChanged(mask);
    UpdateShapePlacement(mask, true);
}

bool BoxCollider::GetRelativeToParentPositionAndRotation(Transform& transform, Transform& bodyTransform, Matrix4x4f& matrix)
{
    return GetRelativeToParentPositionAndRotationUtility(transform, bodyTransform, m_Center, matrix);
}

void BoxCollider::FetchPoseFromTransform() { FetchPoseFromTransformUtility(m_Center); }

void BoxCollider::SetSize(const Vector3f& size)
{
    m_Size = size;
    if (!m_Shape)
        return;
    ScaleChanged();
    RigidbodyMassDistributionChanged();
}

void BoxCollider::SetCenter(const Vector3f& center)
{
    m_Center = center;
    if (m_Shape)
        TransformChanged(kShapeMovedMask | Transform::kPositionChanged | Transform::kRotationChanged);
}

bool BoxCollider::CreateCCDSkeleton(float scale, CCDSkeleton& skeleton)
{
    const Vector3f e = GetGlobalExtents() * scale;
    skeleton.points = {Vector3f(e.x, -e.y, -e.z), Vector3f(e.x, -e.y, e.z),  Vector3f(e.x, e.y, -e.z),  Vector3f(e.x, e.y, e.z),
                       Vector3f(-e.x, -e.y, -e.z), Vector3f(-e.x, -e.y, e.z), Vector3f(-e.x, e.y, -e.z), Vector3f(-e.x, e.y, e.z)};
    skeleton.triangles = {0, 1, 3, 0, 3, 2, 3, 7, 6, 3, 6, 2, 1, 5, 7, 1, 7, 3, 4, 6, 7, 4, 7, 5, 1, 0, 4, 5, 1, 4, 4, 0, 2, 4, 2, 6};
    return true;
}
