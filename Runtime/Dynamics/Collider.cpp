#include "Runtime/Dynamics/Collider.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Dynamics/PhysicMaterial.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/RaycastHit.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"

NERIN_IMPLEMENT_ABSTRACT_CLASS(Collider, &Collider::InitializeClass, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(Collider)
INSTANTIATE_TEMPLATE_TRANSFER(Collider)

using namespace physkit;

namespace
{
    const char* const kIllegalParameters = "This collider has some illegal parameters. Choose 'Reset' in the component popup menu to fix it.";
    const char* const kCouldNotCreateActor = "Could not create actor. Maybe you are using too many colliders or rigidbodies in your scene?";

    Collider* Receiver(void* receiver) { return static_cast<Collider*>(static_cast<Object*>(receiver)); }

    void OnLayerChanged(void* receiver, int, MessageData&) { Receiver(receiver)->SetupLayer(); }
    void OnForceRecreateCollider(void* receiver, int, MessageData&) { Receiver(receiver)->CreateWithoutIgnoreAttach(); }
    void OnColliderTransformChanged(void* receiver, int, MessageData& data)
    {
        // Muted while the physics step writes the simulated poses back.
        PhysicsManager* manager = GetPhysicsManagerPtr();
        if (manager == nullptr || manager->GetTransformMessageEnabled())
            Receiver(receiver)->TransformChanged(data.data.intValue);
    }

} // namespace

float CCDSkeleton::InscribedRadius() const
{
    float radius = std::numeric_limits<float>::infinity();
    for (size_t i = 0; i + 2 < triangles.size(); i += 3)
    {
        if (triangles[i] >= points.size() || triangles[i + 1] >= points.size() || triangles[i + 2] >= points.size())
            continue;
        const Vector3f& a = points[triangles[i]];
        const Vector3f normal = Cross(points[triangles[i + 1]] - a, points[triangles[i + 2]] - a);
        const float length = Magnitude(normal);
        if (length > 0.0F)
            radius = std::min(radius, std::fabs(Dot(normal, a)) / length);
    }
    return std::isfinite(radius) ? radius : 0.0F;
}

Matrix4x4f PoseMatrix(const Vector3f& position, const Quaternionf& rotation)
{
    Matrix4x4f matrix;
    matrix.SetTR(position, rotation);
    return matrix;
}

Collider::Collider(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}

Collider::~Collider() { Collider::Cleanup(); }

void Collider::InitializeClass()
{
    Nerin::GameObject::RegisterMessageHandler(ClassID(Collider), kLayerChanged, &OnLayerChanged, kMessageParamNone);
    Nerin::GameObject::RegisterMessageHandler(ClassID(Collider), kForceRecreateCollider, &OnForceRecreateCollider, kMessageParamNone);
    Nerin::GameObject::RegisterMessageHandler(ClassID(Collider), kTransformChanged, &OnColliderTransformChanged, kMessageParamInt);
}

PhysicsKit* Collider::Kit() const { return GetDynamicsSDK(); }

void Collider::ApplyShapeDesc(const ShapeDesc& before, const ShapeDesc& after)
{
    const bool same = before.type == after.type && before.halfExtents == after.halfExtents && before.radius == after.radius &&
                      before.height == after.height && before.localPosition == after.localPosition &&
                      before.localRotation == after.localRotation && before.group == after.group &&
                      before.materialIndex == after.materialIndex && before.flags == after.flags && before.userData == after.userData &&
                      before.ccdRadius == after.ccdRadius && before.triangleMesh == after.triangleMesh &&
                      before.convexMesh == after.convexMesh && before.meshFlags == after.meshFlags && before.wheel == after.wheel;
    if (!same)
        Kit()->SetShapeDesc(m_Shape, after);
}

bool Collider::IsActiveAndEnabled() const
{
    const Nerin::GameObject* go = GetGameObjectPtr();
    return go != nullptr && go->IsActive() && m_Enabled;
}

Rigidbody* Collider::GetRigidbody() const
{
    PhysicsKit* kit = Kit();
    if (kit == nullptr || !m_Shape)
        return nullptr;
    const ActorHandle actor = kit->GetShapeActor(m_Shape);
    return actor ? static_cast<Rigidbody*>(kit->GetUserData(actor)) : nullptr;
}

Rigidbody* Collider::FindNewAttachedRigidbody(const Rigidbody* ignoreRigidbody)
{
    Nerin::GameObject* go = GetGameObjectPtr();
    if (go == nullptr)
        return nullptr;
    Rigidbody* body = go->QueryComponent<Rigidbody>();
    if (body != nullptr && body->GetGameObject().IsActive() && body != ignoreRigidbody)
        return body;
    Transform* transform = go->QueryTransform();
    for (Transform* parent = transform ? transform->GetParent() : nullptr; parent != nullptr; parent = parent->GetParent())
    {
        Nerin::GameObject* parentObject = parent->GetGameObjectPtr();
        Rigidbody* candidate = parentObject ? parentObject->QueryComponent<Rigidbody>() : nullptr;
        if (candidate != nullptr && parentObject->IsActive() && candidate != ignoreRigidbody)
            return candidate;
    }
    return nullptr;
}

uint16_t Collider::GetMaterialIndex() const
{
    PhysicMaterial* material = m_Material;
    return material != nullptr ? material->GetMaterialIndex() : 0;
}

void Collider::SetMaterial(PPtr<PhysicMaterial> material)
{
    m_Material = material;
    if (m_Shape)
    {
        const uint16_t index = GetMaterialIndex();
        ChangeShape([index](ShapeDesc& desc) { desc.materialIndex = index; });
    }
}

void Collider::FinalizeCreate(ShapeDesc& desc, bool assignMaterial, const Rigidbody* ignoreRigidbody)
{
    PhysicsKit* kit = Kit();
    Nerin::GameObject* go = GetGameObjectPtr();
    if (kit == nullptr || go == nullptr || QueryTransform() == nullptr)
        return;
    PhysicsManager* manager = GetPhysicsManagerPtr();
    if (m_IsTrigger)
    {
        desc.flags |= kShapeTrigger;
        if (manager != nullptr && !manager->GetRaycastsHitTriggers())
            desc.flags |= kShapeDisableRaycast;
    }
    Rigidbody* body = FindNewAttachedRigidbody(ignoreRigidbody);
    desc.userData = this;
    if (assignMaterial)
        desc.materialIndex = GetMaterialIndex();
    desc.group = uint16_t(go->GetLayer() & 31);
    if (!kit->IsValidShapeDesc(desc))
    {
        ErrorStringObject(kIllegalParameters, this);
        return;
    }
    if (body != nullptr)
    {
        if (body->GetCollisionDetectionMode() != 0)
        {
            if (body->GetCollisionDetectionMode() == 2)
                desc.flags |= kShapeDynamicDynamicCCD;
            CCDSkeleton skeleton;
            if (CreateCCDSkeleton(0.5F, skeleton))
                desc.ccdRadius = skeleton.InscribedRadius();
        }
        body->Create(true);
        if (!body->GetActor())
        {
            ErrorStringObject(kCouldNotCreateActor, this);
            return;
        }
        Matrix4x4f matrix;
        if (GetRelativeToParentPositionAndRotation(GetTransform(), body->GetTransform(), matrix))
        {
            desc.localPosition = matrix.GetPosition();
            MatrixToQuaternion(matrix, desc.localRotation);
            m_Shape = kit->CreateShape(body->GetActor(), desc);
        }
        // Triggers add no mass, and neither do raycast colliders.
        if (!m_IsTrigger && GetClassID() != ClassID(RaycastCollider))
            body->UpdateMassDistribution();
        return;
    }
    ActorDesc actorDesc;
    const ActorHandle actor = kit->CreateActor(GetDynamicsScene(), actorDesc);
    if (!actor)
    {
        ErrorStringObject(kCouldNotCreateActor, this);
        return;
    }
    m_Shape = kit->CreateShape(actor, desc);
    if (!m_Shape)
    {
        kit->ReleaseActor(actor);
        ErrorStringObject(kCouldNotCreateActor, this);
        return;
    }
    FetchPoseFromTransform();
    SupportedMessagesDidChange(go->GetSupportedMessages());
}

void Collider::Cleanup()
{
    PhysicsKit* kit = Kit();
    if (kit != nullptr && m_Shape)
    {
        const ActorHandle actor = kit->GetShapeActor(m_Shape);
        if (actor && kit->GetUserData(actor) != nullptr)
            kit->ReleaseShape(m_Shape);
        else if (actor)
            kit->ReleaseActor(actor);
    }
    m_Shape = ShapeHandle{};
}

void Collider::ReCreate()
{
    if (!m_Shape)
        return;
    Cleanup();
    Create(nullptr);
}

void Collider::CreateWithoutIgnoreAttach()
{
    if (IsActiveAndEnabled())
        Create(nullptr);
}

ShapeHandle Collider::CreateShapeIfNeeded()
{
    if (!m_Shape && IsActiveAndEnabled())
        Create(nullptr);
    return m_Shape;
}

void Collider::RecreateCollider(const Rigidbody* ignoreRigidbody)
{
    if (IsActiveAndEnabled())
        Create(ignoreRigidbody);
}

void Collider::RigidbodyMassDistributionChanged()
{
    if (Rigidbody* body = GetRigidbody())
        body->UpdateMassDistribution();
}

void Collider::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if (IsActiveAndEnabled())
    {
        if (m_Shape)
        {
            const uint16_t index = GetMaterialIndex();
            ChangeShape([index](ShapeDesc& desc) { desc.materialIndex = index; });
            SetIsTrigger(m_IsTrigger);
        }
        else
            Create(nullptr);
    }
    else
        Cleanup();
}

void Collider::Deactivate(DeactivateOperation operation)
{
    Super::Deactivate(operation);
    Cleanup();
}

void Collider::SetEnabled(bool enabled)
{
    if (enabled == m_Enabled)
        return;
    m_Enabled = enabled;
    Cleanup();
    if (IsActiveAndEnabled())
        Create(nullptr);
}

void Collider::SetIsTrigger(bool trigger)
{
    m_IsTrigger = trigger;
    if (!m_Shape)
        return;
    PhysicsManager* manager = GetPhysicsManagerPtr();
    const bool hideFromRays = trigger && manager != nullptr && !manager->GetRaycastsHitTriggers();
    ChangeShape([trigger, hideFromRays](ShapeDesc& desc) {
        desc.flags = trigger ? desc.flags | kShapeTrigger : desc.flags & ~uint32_t(kShapeTrigger);
        desc.flags = hideFromRays ? desc.flags | kShapeDisableRaycast : desc.flags & ~uint32_t(kShapeDisableRaycast);
    });
    if (Rigidbody* body = GetRigidbody())
        body->UpdateMassDistribution();
}

void Collider::SetupLayer()
{
    if (!m_Shape || GetGameObjectPtr() == nullptr)
        return;
    const uint16_t group = uint16_t(GetGameObject().GetLayer() & 31);
    ChangeShape([group](ShapeDesc& desc) { desc.group = group; });
}

void Collider::SupportedMessagesDidChange(int mask)
{
    Super::SupportedMessagesDidChange(mask);
    PhysicsKit* kit = Kit();
    if (kit == nullptr || !m_Shape)
        return;
    const ActorHandle actor = kit->GetShapeActor(m_Shape);
    if (actor && kit->GetUserData(actor) == nullptr)
        kit->SetActorGroup(actor, (mask & 1) ? 2 : (mask & 2) ? 1 : 0);
}

void Collider::TransformChanged(int mask)
{
    if (m_Shape && (mask & Transform::kParentingChanged) && GetRigidbody() != FindNewAttachedRigidbody(nullptr))
        ReCreate();
}

void Collider::UpdateShapePlacement(int mask, bool massRule)
{
    if (!m_Shape || QueryTransform() == nullptr)
        return;
    if (Rigidbody* body = GetRigidbody())
    {
        Matrix4x4f matrix;
        if (GetRelativeToParentPositionAndRotation(GetTransform(), body->GetTransform(), matrix))
        {
            const Vector3f position = matrix.GetPosition();
            Quaternionf rotation;
            MatrixToQuaternion(matrix, rotation);
            ChangeShape([&](ShapeDesc& desc) {
                desc.localPosition = position;
                desc.localRotation = rotation;
            });
        }
        if (massRule && (body->GetGameObjectPtr() != GetGameObjectPtr() || (mask & (Transform::kScaleChanged | kShapeMovedMask))))
            RigidbodyMassDistributionChanged();
    }
    else
        FetchPoseFromTransform();
    if (mask & Transform::kScaleChanged)
        ScaleChanged();
}

void Collider::FetchPoseFromTransform()
{
    PhysicsKit* kit = Kit();
    if (kit == nullptr || !m_Shape || QueryTransform() == nullptr)
        return;
    Vector3f position;
    Quaternionf rotation;
    GetTransform().GetPositionAndRotation(position, rotation);
    // The collider's own static actor carries the one shape at its origin.
    const ActorHandle actor = kit->GetShapeActor(m_Shape);
    kit->SetGlobalPosition(actor, position);
    kit->SetGlobalRotation(actor, rotation);
}

void Collider::FetchPoseFromTransformUtility(const Vector3f& center)
{
    PhysicsKit* kit = Kit();
    if (kit == nullptr || !m_Shape || QueryTransform() == nullptr)
        return;
    const ActorHandle actor = kit->GetShapeActor(m_Shape);
    kit->SetGlobalPosition(actor, GetTransform().TransformPoint(center));
    kit->SetGlobalRotation(actor, GetTransform().GetRotation());
}

bool Collider::CheckRelativePose(const Matrix4x4f& matrix)
{
    static const int kElements[] = {0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14};
    for (int element : kElements)
        if (!std::isfinite(matrix[element]))
        {
            ErrorString("Invalid parameter because it was infinity or nan.");
            return false;
        }
    return true;
}

bool Collider::GetRelativeToParentPositionAndRotation(Transform& transform, Transform& bodyTransform, Matrix4x4f& matrix)
{
    if (&transform == &bodyTransform)
    {
        matrix = Matrix4x4f();
        return true;
    }
    Vector3f position;
    Quaternionf rotation;
    transform.GetPositionAndRotation(position, rotation);
    matrix = bodyTransform.GetWorldToLocalMatrixNoScale() * PoseMatrix(position, rotation);
    return CheckRelativePose(matrix);
}

bool Collider::GetRelativeToParentPositionAndRotationUtility(Transform& transform, Transform& bodyTransform, const Vector3f& center,
                                                             Matrix4x4f& matrix)
{
    matrix = bodyTransform.GetWorldToLocalMatrixNoScale() * PoseMatrix(transform.TransformPoint(center), transform.GetRotation());
    return CheckRelativePose(matrix);
}

bool Collider::CreateCCDSkeleton(float, CCDSkeleton&) { return false; }

AABB Collider::GetBounds()
{
    PhysicsKit* kit = Kit();
    if (kit != nullptr && m_Shape)
    {
        const Bounds bounds = kit->GetShapeWorldBounds(m_Shape);
        return AABB((bounds.min + bounds.max) * 0.5F, (bounds.max - bounds.min) * 0.5F);
    }
    const Vector3f position = QueryTransform() ? GetTransform().GetPosition() : Vector3f(0.0F, 0.0F, 0.0F);
    return AABB(position, Vector3f(0.0F, 0.0F, 0.0F));
}

bool Collider::Raycast(const Ray& ray, float maxDistance, RaycastHit& hit)
{
    PhysicsKit* kit = Kit();
    if (kit == nullptr || !m_Shape)
        return false;
    if (maxDistance == std::numeric_limits<float>::infinity())
        maxDistance = std::numeric_limits<float>::max();
    RayHit kitHit;
    if (!kit->RaycastShape(m_Shape, ray.GetOrigin(), ray.GetDirection(), maxDistance, kitHit))
        return false;
    hit = RaycastHit();
    hit.point = kitHit.point;
    hit.normal = kitHit.normal;
    hit.distance = kitHit.distance;
    hit.faceID = kitHit.faceIndex;
    hit.barycentric = Vector2f(kitHit.u, kitHit.v);
    hit.collider = this;
    KitHitToSourceTriangle(hit);
    return true;
}

void Collider::ClosestPointOnBounds(const Vector3f& position, Vector3f& closest, float& squaredDistance)
{
    squaredDistance = std::numeric_limits<float>::infinity();
    if (m_Shape && Kit() != nullptr)
    {
        CalculateClosestPoint(position, Collider::GetBounds(), closest, squaredDistance);
        return;
    }
    closest = QueryTransform() ? GetTransform().GetPosition() : Vector3f(0.0F, 0.0F, 0.0F);
    squaredDistance = SqrMagnitude(closest - position);
}
