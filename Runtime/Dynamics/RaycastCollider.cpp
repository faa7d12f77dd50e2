#include "Runtime/Dynamics/RaycastCollider.h"

#include <algorithm>
#include <cmath>

#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Filters/AABBUtility.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

NERIN_IMPLEMENT_CLASS(RaycastCollider, &RaycastCollider::InitializeClass, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(RaycastCollider)
INSTANTIATE_TEMPLATE_TRANSFER(RaycastCollider)

using namespace physkit;

namespace
{
    constexpr float kSmallestLength = 0.00001F;

    void OnRaycastColliderTransformChanged(void* receiver, int, MessageData& data)
    {
        PhysicsManager* manager = GetPhysicsManagerPtr();
        if (manager == nullptr || manager->GetTransformMessageEnabled())
            static_cast<RaycastCollider*>(static_cast<Object*>(receiver))->TransformChanged(data.data.intValue);
    }
} // namespace

RaycastCollider::RaycastCollider(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}

void RaycastCollider::InitializeClass()
{
    Nerin::GameObject::RegisterMessageHandler(ClassID(RaycastCollider), kTransformChanged, &OnRaycastColliderTransformChanged, kMessageParamInt);
}

void RaycastCollider::Reset()
{
    Super::Reset();
    m_Center = Vector3f(0.0F, 0.0F, 0.0F);
    m_Length = 1.0F;
}

void RaycastCollider::SmartReset()
{
    Super::SmartReset();
    AABB bounds;
    if (GetGameObjectPtr() != nullptr && CalculateLocalAABB(GetGameObject(), &bounds))
    {
        SetLength(bounds.GetExtent().y);
        SetCenter(bounds.GetCenter());
    }
    else
    {
        SetLength(1.0F);
        SetCenter(Vector3f(0.0F, 0.0F, 0.0F));
    }
    if (m_Shape)
        TransformChanged(Transform::kPositionChanged | Transform::kRotationChanged);
}

void RaycastCollider::AwakeFromLoad(AwakeFromLoadMode mode)
{
    if (m_Shape)
    {
        SetLength(m_Length);
        SetCenter(m_Center);
    }
    Super::AwakeFromLoad(mode);
}

float RaycastCollider::GetGlobalLength() const
{
    const float scale = QueryTransform() ? GetTransform().GetWorldScaleLossy().y : 1.0F;
    return std::max(std::fabs(scale * m_Length), kSmallestLength);
}

Vector3f RaycastCollider::GetGlobalCenter() const { return QueryTransform() ? GetTransform().TransformPoint(m_Center) : m_Center; }

Matrix4x4f RaycastCollider::CalculateTransform() const
{
    const Vector3f middle = m_Center - Vector3f(0.0F, m_Length * 0.5F, 0.0F);
    if (QueryTransform() == nullptr)
        return PoseMatrix(middle, AxisAngleToQuaternion(Vector3f(1.0F, 0.0F, 0.0F), 3.1415927F));
    return PoseMatrix(GetTransform().TransformPoint(middle),
                      GetTransform().GetRotation() * AxisAngleToQuaternion(Vector3f(1.0F, 0.0F, 0.0F), 3.1415927F));
}

void RaycastCollider::Create(const Rigidbody* ignoreRigidbody)
{
    if (m_Shape)
        Cleanup();
    if (QueryTransform() == nullptr)
        return;
    ShapeDesc desc;
    desc.type = ShapeType::Capsule;
    desc.radius = m_IsTrigger ? 0.05F : kSmallestLength;
    desc.height = GetGlobalLength();
    desc.flags = kShapeSwept;
    FinalizeCreate(desc, true, ignoreRigidbody);
}

void RaycastCollider::ScaleChanged()
{
    const float height = GetGlobalLength();
    ChangeShape([height](ShapeDesc& desc) { desc.height = height; });
}

void RaycastCollider::TransformChanged(int mask)
{
    // No re-attachment on reparenting, and no mass update.
    UpdateShapePlacement(mask, false);
}

bool RaycastCollider::GetRelativeToParentPositionAndRotation(Transform&, Transform& bodyTransform, Matrix4x4f& matrix)
{
    matrix = bodyTransform.GetWorldToLocalMatrixNoScale() * CalculateTransform();
    return CheckRelativePose(matrix);
}

void RaycastCollider::FetchPoseFromTransform()
{
    PhysicsKit* kit = Kit();
    if (kit == nullptr || !m_Shape)
        return;
    const Matrix4x4f matrix = CalculateTransform();
    Quaternionf rotation;
    MatrixToQuaternion(matrix, rotation);
    const ActorHandle actor = kit->GetShapeActor(m_Shape);
    kit->SetGlobalPosition(actor, matrix.GetPosition());
    kit->SetGlobalRotation(actor, rotation);
}

void RaycastCollider::SetLength(float length)
{
    m_Length = length;
    if (m_Shape)
        ScaleChanged();
}

void RaycastCollider::SetCenter(const Vector3f& center)
{
    m_Center = center;
    if (m_Shape)
        TransformChanged(Transform::kPositionChanged | Transform::kRotationChanged);
}
