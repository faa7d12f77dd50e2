#include "Runtime/Dynamics/Rigidbody.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Interfaces/RootMotionData.h"
#include "Runtime/Player/TimeManager.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

NERIN_IMPLEMENT_CLASS(Rigidbody, &Rigidbody::InitializeClass, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(Rigidbody)
INSTANTIATE_TEMPLATE_TRANSFER(Rigidbody)

using namespace physkit;

namespace
{
    constexpr uint32_t kFreezeBits = kBodyFrozen;

    void OnTransformChanged(void* receiver, int, MessageData& data)
    {
        static_cast<Rigidbody*>(static_cast<Object*>(receiver))->TransformChanged(data.data.intValue);
    }

    void OnAnimatorMoveBuiltin(void* receiver, int, MessageData& data)
    {
        if (data.data.pointer != nullptr)
            static_cast<Rigidbody*>(static_cast<Object*>(receiver))->ApplyRootMotionBuiltin(*static_cast<RootMotionData*>(data.data.pointer));
    }

    Vector3f Normalized(const Vector3f& v)
    {
        const float length = Magnitude(v);
        return length > 0.0F ? v / length : v;
    }

    Vector3f ClosestPointOnBox(const Vector3f& p, const Bounds& box, float& squaredDistance)
    {
        Vector3f closest(std::clamp(p.x, box.min.x, box.max.x), std::clamp(p.y, box.min.y, box.max.y),
                         std::clamp(p.z, box.min.z, box.max.z));
        squaredDistance = SqrMagnitude(closest - p);
        return closest;
    }
    // The manager's walk of its depth lists is gathered again after a body's list or actor changed.
    void BodiesChanged()
    {
        if (PhysicsManager* manager = GetPhysicsManagerPtr())
            manager->BodiesChanged();
    }
} // namespace

Rigidbody::Rigidbody(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}

Rigidbody::~Rigidbody()
{
    CleanupInternal(false);
    DeleteInterpolationNode();
    m_DepthNode.RemoveFromList();
    BodiesChanged();
}

void Rigidbody::DeleteInterpolationNode()
{
    delete m_Interpolation;
    m_Interpolation = nullptr;
}

void Rigidbody::UpdateInterpolationNode()
{
    PhysicsManager* manager = GetPhysicsManagerPtr();
    if (m_Interpolate == 0 || !m_InActiveScene || manager == nullptr)
    {
        DeleteInterpolationNode();
        return;
    }
    if (m_Interpolation == nullptr)
    {
        m_Interpolation = new RigidbodyInterpolationInfo(this);
        manager->GetInterpolationList().push_back(m_Interpolation->node);
    }
}

void Rigidbody::UpdateSortedBody()
{
    m_DepthNode.RemoveFromList();
    BodiesChanged();
    PhysicsManager* manager = GetPhysicsManagerPtr();
    if (!m_InActiveScene || manager == nullptr || QueryTransform() == nullptr)
        return;
    int depth = 0;
    for (const Transform* parent = GetTransform().GetParent(); parent != nullptr; parent = parent->GetParent())
        ++depth;
    manager->AddBody(depth, m_DepthNode);
}

void Rigidbody::SkipInterpolation()
{
    if (m_Interpolation != nullptr)
        m_Interpolation->disabled = 1;
}

void Rigidbody::SetInterpolation(int interpolation)
{
    m_Interpolate = uint8_t(interpolation);
    UpdateInterpolationNode();
}

PhysicsKit* Rigidbody::Kit() const { return m_Actor ? GetDynamicsSDK() : nullptr; }

void Rigidbody::InitializeClass()
{
    Nerin::GameObject::RegisterMessageHandler(ClassID(Rigidbody), kTransformChanged, &OnTransformChanged, kMessageParamInt);
    Nerin::GameObject::RegisterMessageHandler(ClassID(Rigidbody), kAnimatorMoveBuiltin, &OnAnimatorMoveBuiltin, kMessageParamRootMotion);
}

void Rigidbody::CheckConsistency()
{
    Super::CheckConsistency();
    // Also a stored NaN.
    if (!(m_Mass >= 0.0000001F))
        m_Mass = 0.0000001F;
}

void Rigidbody::RefuseStoredValuesOutOfRange()
{
    m_RefusedValues.clear();
    auto refuse = [this](const char* name, const std::string& value) {
        m_RefusedValues += (m_RefusedValues.empty() ? "" : ", ") + std::string(name) + " " + value;
    };
    const struct
    {
        float* value;
        float byDefault;
        const char* name;
    } floats[] = {{&m_Mass, 1.0F, "m_Mass"}, {&m_Drag, 0.0F, "m_Drag"}, {&m_AngularDrag, 0.05F, "m_AngularDrag"}};
    for (const auto& field : floats)
        if (!std::isfinite(*field.value) || *field.value < 0.0F)
        {
            refuse(field.name, Format("%g", double(*field.value)));
            *field.value = field.byDefault;
        }
    if (m_Interpolate > 2)
    {
        refuse("m_Interpolate", Format("%d", int(m_Interpolate)));
        m_Interpolate = 0;
    }
    if (m_CollisionDetection < 0 || m_CollisionDetection > 2)
    {
        refuse("m_CollisionDetection", Format("%d", m_CollisionDetection));
        m_CollisionDetection = 0;
    }
}

void Rigidbody::Create(bool active)
{
    PhysicsKit* kit = GetDynamicsSDK();
    if (kit == nullptr)
        return;
    if (m_Actor && kit->IsDynamic(m_Actor) && m_InActiveScene == active)
        return;
    BodyDesc body;
    PhysicsManager* manager = GetPhysicsManagerPtr();
    body.solverIterationCount = manager ? manager->GetSolverIterationCount() : 6;
    if (m_Actor && kit->IsDynamic(m_Actor))
    {
        // A move between scenes keeps the whole body state.
        kit->SaveBodyToDesc(m_Actor, body);
        CleanupInternal(true);
    }
    else
    {
        body.massSpaceInertia = Vector3f(1.0F, 1.0F, 1.0F);
        body.mass = m_Mass;
        body.linearDamping = m_Drag;
        body.angularDamping = m_AngularDrag;
        body.flags = (body.flags & ~(kBodyDisableGravity | kBodyKinematic | kFreezeBits)) | (m_UseGravity ? 0u : uint32_t(kBodyDisableGravity)) |
                     (m_IsKinematic ? uint32_t(kBodyKinematic) : 0u) | (uint32_t(m_Constraints) & kFreezeBits);
    }
    ActorDesc desc;
    desc.body = &body;
    desc.userData = this;
    if (Nerin::GameObject* go = GetGameObjectPtr(); go && QueryTransform())
    {
        desc.position = GetTransform().GetPosition();
        desc.rotation = GetTransform().GetRotation();
    }
    m_Actor = kit->CreateActor(active ? GetDynamicsScene() : GetInactiveDynamicsScene(), desc);
    BodiesChanged();
    m_InActiveScene = active && m_Actor;
    if (active && GetGameObjectPtr())
        SupportedMessagesDidChange(GetGameObject().GetSupportedMessages());
    UpdateInterpolationNode();
}

std::vector<Collider*> Rigidbody::GetAttachedColliders() const
{
    std::vector<Collider*> colliders;
    if (PhysicsKit* kit = Kit())
        for (ShapeHandle shape : kit->GetShapes(m_Actor))
            if (Collider* collider = static_cast<Collider*>(kit->GetShapeUserData(shape)))
                colliders.push_back(collider);
    return colliders;
}

void Rigidbody::RecreateAttachedColliders()
{
    for (Collider* collider : GetAttachedColliders())
        collider->ReCreate();
}

void Rigidbody::CleanupInternal(bool recreateColliders)
{
    PhysicsKit* kit = Kit();
    if (kit != nullptr)
    {
        // The colliders let go of their shapes before the actor goes; with `recreateColliders` they are
        // built again without this body: on another body up the hierarchy, or as static shapes.
        const std::vector<Collider*> colliders = GetAttachedColliders();
        for (Collider* collider : colliders)
            collider->Cleanup();
        kit->ReleaseActor(m_Actor);
        m_Actor = ActorHandle{};
        BodiesChanged();
        m_InActiveScene = false;
        if (recreateColliders)
            for (Collider* collider : colliders)
                collider->RecreateCollider(this);
    }
    m_Actor = ActorHandle{};
    m_InActiveScene = false;
    DeleteInterpolationNode();
    m_BuiltDetectionMode = m_CollisionDetection;
    m_DepthNode.RemoveFromList();
    BodiesChanged();
}

void Rigidbody::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if (!m_RefusedValues.empty())
    {
        ErrorStringObject(Format("Rigidbody '%s' has stored values out of range (%s); they are read as their defaults", GetName(),
                                 m_RefusedValues.c_str()),
                          this);
        m_RefusedValues.clear();
    }
    Nerin::GameObject* go = GetGameObjectPtr();
    if (go == nullptr)
        return;
    Create(go->IsActive());
    if (!(mode & kDidLoadFromDisk) && m_Actor)
    {
        SetIsKinematic(m_IsKinematic);
        SetMass(m_Mass);
        SetDrag(m_Drag);
        SetAngularDrag(m_AngularDrag);
        // Gravity wakes the body only when it is turned on, so a body that comes back keeps its sleep.
        if (m_UseGravity != GetUseGravity())
            SetUseGravity(m_UseGravity);
        if (m_CollisionDetection != m_BuiltDetectionMode)
            SetCollisionDetectionMode(m_CollisionDetection);
        SetConstraints(m_Constraints);
    }
    UpdateInterpolationNode();
    if (go->IsActive())
        FetchPoseFromTransform();
    if (!m_IsKinematic)
        m_KinematicTarget = 0;
    if ((mode & kActivateAwakeFromLoad) && QueryTransform())
    {
        MessageData none;
        GetTransform().BroadcastMessageAny(kForceRecreateCollider, none);
    }
    UpdateSortedBody();
}

void Rigidbody::Deactivate(DeactivateOperation operation)
{
    Super::Deactivate(operation);
    if (operation != kWillDestroyGameObjectDeactivate)
        Create(false);
    m_DepthNode.RemoveFromList();
    BodiesChanged();
}

void Rigidbody::Reset()
{
    Super::Reset();
    m_Mass = 1.0F;
    m_Drag = 0.0F;
    m_AngularDrag = 0.05F;
    m_UseGravity = true;
    m_IsKinematic = false;
    m_Constraints = 0;
    m_Interpolate = 0;
    PhysicsKit* kit = Kit();
    if (kit == nullptr)
        return;
    if (m_AutomaticMass)
        UpdateMassDistribution();
    else
        kit->SetMass(m_Actor, 1.0F);
    kit->SetLinearDamping(m_Actor, m_Drag);
    kit->SetAngularDamping(m_Actor, m_AngularDrag);
    kit->SetBodyFlags(m_Actor, kit->GetBodyFlags(m_Actor) & ~(kFreezeBits | kBodyKinematic | kBodyDisableGravity));
    kit->WakeUp(m_Actor, kDefaultWakeCounter);
    if (m_BuiltDetectionMode != 0)
    {
        m_BuiltDetectionMode = 0;
        m_CollisionDetection = 0;
        RecreateAttachedColliders();
    }
}

void Rigidbody::SupportedMessagesDidChange(int mask)
{
    Super::SupportedMessagesDidChange(mask);
    if (PhysicsKit* kit = Kit())
        kit->SetActorGroup(m_Actor, (mask & 1) ? 2 : (mask & 2) ? 1 : 0);
}

void Rigidbody::FetchPoseFromTransform()
{
    PhysicsKit* kit = Kit();
    if (kit == nullptr || QueryTransform() == nullptr)
        return;
    Vector3f position;
    Quaternionf rotation;
    GetTransform().GetPositionAndRotation(position, rotation);
    kit->SetGlobalPosition(m_Actor, position);
    kit->SetGlobalRotation(m_Actor, rotation);
    if (kit->GetBodyFlags(m_Actor) & kBodyKinematic)
    {
        kit->MoveGlobalPosition(m_Actor, position);
        kit->MoveGlobalRotation(m_Actor, rotation);
        m_KinematicTarget = 1;
    }
}

void Rigidbody::TransformChanged(int mask)
{
    // The step placing this awake body where it simulated it: nothing to hand back.
    if (const PhysicsManager* placing = GetPhysicsManagerPtr(); placing != nullptr && placing->GetSimulatedBodyBeingPlaced() == this)
        return;
    PhysicsKit* kit = Kit();
    Transform* transform = kit != nullptr ? QueryTransform() : nullptr;
    if (transform == nullptr)
        return;
    const bool kinematic = (kit->GetBodyFlags(m_Actor) & kBodyKinematic) != 0;
    PhysicsManager* manager = GetPhysicsManagerPtr();
    if (!kinematic && manager && !manager->GetTransformMessageEnabled() && !kit->IsSleeping(m_Actor))
        return;
    const bool both = (mask & 3) == 3 || (mask & 8);
    const bool position = both || (mask & 1);
    const bool rotation = both || (mask & 2);
    if (!position && !rotation)
        return;
    Vector3f p;
    Quaternionf q;
    transform->GetPositionAndRotation(p, q);
    if (manager && !manager->GetTransformMessageEnabled())
        manager->BodyMovedWhilePlacing();
    if (kinematic)
    {
        // Moved by an animation that animates physics: swept to the pose by the next step.
        if (!(mask & 16))
        {
            if (position)
                kit->SetGlobalPosition(m_Actor, p);
            if (rotation)
                kit->SetGlobalRotation(m_Actor, q);
        }
        if (position)
            kit->MoveGlobalPosition(m_Actor, p);
        if (rotation)
            kit->MoveGlobalRotation(m_Actor, q);
        m_KinematicTarget = 1;
        return;
    }
    if (position)
        kit->SetGlobalPosition(m_Actor, p);
    if (rotation)
        kit->SetGlobalRotation(m_Actor, q);
    // A sleeping body moved by a script wakes, so that it falls from where it was put; the message of a
    // whole transform (scale too), which an activation sends, restores the pose and keeps it asleep.
    if ((mask & Transform::kScaleChanged) == 0 && kit->IsSleeping(m_Actor))
        kit->WakeUp(m_Actor, kDefaultWakeCounter);
    SkipInterpolation();
}

void Rigidbody::UpdateMassDistribution()
{
    PhysicsKit* kit = Kit();
    if (kit == nullptr || !m_AutomaticMass)
        return;
    // Triggers and raycast colliders carry no mass.
    bool solid = false;
    for (ShapeHandle shape : kit->GetShapes(m_Actor))
    {
        ShapeDesc desc;
        const Object* owner = static_cast<Collider*>(kit->GetShapeUserData(shape));
        if (kit->GetShapeDesc(shape, desc) && !(desc.flags & kShapeTrigger) &&
            (owner == nullptr || owner->GetClassID() != ClassID(RaycastCollider)))
            solid = true;
    }
    if (solid)
        kit->UpdateMassFromShapes(m_Actor, 0.0F, m_Mass);
    else
    {
        kit->SetMass(m_Actor, m_Mass);
        kit->SetCenterOfMassLocal(m_Actor, Vector3f(0.0F, 0.0F, 0.0F));
        kit->SetMassSpaceInertia(m_Actor, Vector3f(1.0F, 1.0F, 1.0F));
    }
}

// Settings.
float Rigidbody::GetMass() const { return Kit() ? Kit()->GetMass(m_Actor) : m_Mass; }
void Rigidbody::SetMass(float mass)
{
    m_Mass = mass;
    if (PhysicsKit* kit = Kit())
    {
        if (m_AutomaticMass)
            UpdateMassDistribution();
        else
            kit->SetMass(m_Actor, mass);
    }
}
void Rigidbody::SetDensity(float density)
{
    if (PhysicsKit* kit = Kit())
        kit->UpdateMassFromShapes(m_Actor, density, 0.0F);
}
float Rigidbody::GetDrag() const { return Kit() ? Kit()->GetLinearDamping(m_Actor) : m_Drag; }
void Rigidbody::SetDrag(float drag)
{
    m_Drag = drag;
    if (PhysicsKit* kit = Kit())
        kit->SetLinearDamping(m_Actor, drag);
}
float Rigidbody::GetAngularDrag() const { return Kit() ? Kit()->GetAngularDamping(m_Actor) : m_AngularDrag; }
void Rigidbody::SetAngularDrag(float drag)
{
    m_AngularDrag = drag;
    if (PhysicsKit* kit = Kit())
        kit->SetAngularDamping(m_Actor, drag);
}
bool Rigidbody::GetUseGravity() const { return Kit() ? !(Kit()->GetBodyFlags(m_Actor) & kBodyDisableGravity) : m_UseGravity; }
void Rigidbody::SetUseGravity(bool use)
{
    m_UseGravity = use;
    PhysicsKit* kit = Kit();
    if (kit == nullptr)
        return;
    const uint32_t flags = kit->GetBodyFlags(m_Actor);
    kit->SetBodyFlags(m_Actor, use ? flags & ~uint32_t(kBodyDisableGravity) : flags | kBodyDisableGravity);
    if (use)
        kit->WakeUp(m_Actor, kDefaultWakeCounter);
}
bool Rigidbody::GetIsKinematic() const { return Kit() ? (Kit()->GetBodyFlags(m_Actor) & kBodyKinematic) != 0 : m_IsKinematic; }
void Rigidbody::SetIsKinematic(bool kinematic)
{
    m_IsKinematic = kinematic;
    if (PhysicsKit* kit = Kit())
    {
        const uint32_t flags = kit->GetBodyFlags(m_Actor);
        kit->SetBodyFlags(m_Actor, kinematic ? flags | kBodyKinematic : flags & ~uint32_t(kBodyKinematic));
    }
    UpdateInterpolationNode();
    m_KinematicTarget = 0;
}
int Rigidbody::GetConstraints() const { return Kit() ? int(Kit()->GetBodyFlags(m_Actor) & kFreezeBits) : m_Constraints; }
void Rigidbody::SetConstraints(int constraints)
{
    m_Constraints = constraints & int(kFreezeBits);
    if (PhysicsKit* kit = Kit())
        kit->SetBodyFlags(m_Actor, (kit->GetBodyFlags(m_Actor) & ~kFreezeBits) | uint32_t(m_Constraints));
}
bool Rigidbody::GetFreezeRotation() const { return (GetConstraints() & 0x70) == 0x70; }
void Rigidbody::SetFreezeRotation(bool freeze)
{
    const int constraints = GetConstraints();
    SetConstraints(freeze ? constraints | 0x70 : constraints & 0x0E);
}
void Rigidbody::SetCollisionDetectionMode(int mode)
{
    if (mode == m_BuiltDetectionMode)
        return;
    m_CollisionDetection = mode;
    m_BuiltDetectionMode = mode;
    RecreateAttachedColliders();
}
bool Rigidbody::GetDetectCollisions() const { return Kit() ? !(Kit()->GetActorFlags(m_Actor) & kActorDisableCollision) : true; }
void Rigidbody::SetDetectCollisions(bool detect)
{
    if (PhysicsKit* kit = Kit())
    {
        const uint32_t flags = kit->GetActorFlags(m_Actor);
        kit->SetActorFlags(m_Actor, detect ? flags & ~uint32_t(kActorDisableCollision) : flags | kActorDisableCollision);
    }
}
// Cone friction is asked for by raising the kit's force-cone-friction flag.
bool Rigidbody::GetUseConeFriction() const { return Kit() ? (Kit()->GetActorFlags(m_Actor) & kActorForceConeFriction) != 0 : false; }
void Rigidbody::SetUseConeFriction(bool use)
{
    if (PhysicsKit* kit = Kit())
    {
        const uint32_t flags = kit->GetActorFlags(m_Actor);
        kit->SetActorFlags(m_Actor, use ? flags | kActorForceConeFriction : flags & ~uint32_t(kActorForceConeFriction));
    }
}
float Rigidbody::GetMaxAngularVelocity() const { return Kit() ? Kit()->GetMaxAngularVelocity(m_Actor) : 0.0F; }
void Rigidbody::SetMaxAngularVelocity(float velocity)
{
    if (PhysicsKit* kit = Kit())
        kit->SetMaxAngularVelocity(m_Actor, velocity);
}
int Rigidbody::GetSolverIterationCount() const { return Kit() ? Kit()->GetSolverIterationCount(m_Actor) : 0; }
void Rigidbody::SetSolverIterationCount(int count)
{
    if (PhysicsKit* kit = Kit())
        kit->SetSolverIterationCount(m_Actor, count);
}
float Rigidbody::GetSleepVelocity() const { return Kit() ? Kit()->GetSleepLinearVelocity(m_Actor) : 0.0F; }
void Rigidbody::SetSleepVelocity(float velocity)
{
    if (PhysicsKit* kit = Kit())
        kit->SetSleepLinearVelocity(m_Actor, velocity);
}
float Rigidbody::GetSleepAngularVelocity() const { return Kit() ? Kit()->GetSleepAngularVelocity(m_Actor) : 0.0F; }
void Rigidbody::SetSleepAngularVelocity(float velocity)
{
    if (PhysicsKit* kit = Kit())
        kit->SetSleepAngularVelocity(m_Actor, velocity);
}
Vector3f Rigidbody::GetCenterOfMass() const { return Kit() ? Kit()->GetCenterOfMassLocal(m_Actor) : Vector3f(0.0F, 0.0F, 0.0F); }
void Rigidbody::SetCenterOfMass(const Vector3f& center)
{
    m_AutomaticMass = false;
    if (PhysicsKit* kit = Kit())
        kit->SetCenterOfMassLocal(m_Actor, center);
}
Vector3f Rigidbody::GetWorldCenterOfMass() const { return Kit() ? Kit()->GetCenterOfMassGlobal(m_Actor) : Vector3f(0.0F, 0.0F, 0.0F); }
Vector3f Rigidbody::GetInertiaTensor() const { return Kit() ? Kit()->GetMassSpaceInertia(m_Actor) : Vector3f(0.0F, 0.0F, 0.0F); }
void Rigidbody::SetInertiaTensor(const Vector3f& inertia)
{
    m_AutomaticMass = false;
    const float least = 0.00000011920929F;
    if (!(inertia.x > least && inertia.y > least && inertia.z > least))
    {
        ErrorStringObject("Inertia tensor must be larger then zero in all coordinates.", this);
        return;
    }
    if (PhysicsKit* kit = Kit())
        kit->SetMassSpaceInertia(m_Actor, inertia);
}
Quaternionf Rigidbody::GetInertiaTensorRotation() const { return Kit() ? Kit()->GetMassFrameRotation(m_Actor) : Quaternionf::identity; }
void Rigidbody::SetInertiaTensorRotation(const Quaternionf& rotation)
{
    m_AutomaticMass = false;
    if (PhysicsKit* kit = Kit())
        kit->SetMassFrameRotation(m_Actor, rotation);
}

// Motion.
Vector3f Rigidbody::GetPosition() const { return Kit() ? Kit()->GetGlobalPosition(m_Actor) : Vector3f(0.0F, 0.0F, 0.0F); }
Quaternionf Rigidbody::GetRotation() const { return Kit() ? Kit()->GetGlobalRotation(m_Actor) : Quaternionf::identity; }
void Rigidbody::SetPosition(const Vector3f& position)
{
    PhysicsKit* kit = Kit();
    if (kit == nullptr)
        return;
    if (kit->GetBodyFlags(m_Actor) & kBodyKinematic)
    {
        kit->SetGlobalPosition(m_Actor, position);
        kit->MoveGlobalPosition(m_Actor, position);
        m_KinematicTarget = 0;
        return;
    }
    SkipInterpolation();
    kit->SetGlobalPosition(m_Actor, position);
}
void Rigidbody::SetRotation(const Quaternionf& rotation)
{
    PhysicsKit* kit = Kit();
    if (kit == nullptr)
        return;
    if (kit->GetBodyFlags(m_Actor) & kBodyKinematic)
    {
        kit->SetGlobalRotation(m_Actor, rotation);
        kit->MoveGlobalRotation(m_Actor, rotation);
        m_KinematicTarget = 0;
        return;
    }
    SkipInterpolation();
    kit->SetGlobalRotation(m_Actor, rotation);
}
void Rigidbody::MovePosition(const Vector3f& position)
{
    PhysicsKit* kit = Kit();
    if (kit == nullptr)
        return;
    if (kit->GetBodyFlags(m_Actor) & kBodyKinematic)
    {
        kit->MoveGlobalPosition(m_Actor, position);
        m_KinematicTarget = 0;
    }
    else
        kit->SetGlobalPosition(m_Actor, position);
}
void Rigidbody::MoveRotation(const Quaternionf& rotation)
{
    PhysicsKit* kit = Kit();
    if (kit == nullptr)
        return;
    if (kit->GetBodyFlags(m_Actor) & kBodyKinematic)
    {
        kit->MoveGlobalRotation(m_Actor, rotation);
        m_KinematicTarget = 0;
    }
    else
        kit->SetGlobalRotation(m_Actor, rotation);
}
Vector3f Rigidbody::GetVelocity() const { return Kit() ? Kit()->GetLinearVelocity(m_Actor) : Vector3f(0.0F, 0.0F, 0.0F); }
// A sleeping body given a velocity wakes and moves (a jump by setting the velocity).
void Rigidbody::SetVelocity(const Vector3f& velocity)
{
    if (PhysicsKit* kit = Kit())
    {
        kit->SetLinearVelocity(m_Actor, velocity);
        if (velocity != Vector3f::zero && kit->IsSleeping(m_Actor))
            kit->WakeUp(m_Actor, kDefaultWakeCounter);
    }
}
Vector3f Rigidbody::GetAngularVelocity() const { return Kit() ? Kit()->GetAngularVelocity(m_Actor) : Vector3f(0.0F, 0.0F, 0.0F); }
void Rigidbody::SetAngularVelocity(const Vector3f& velocity)
{
    if (PhysicsKit* kit = Kit())
    {
        kit->SetAngularVelocity(m_Actor, velocity);
        if (velocity != Vector3f::zero && kit->IsSleeping(m_Actor))
            kit->WakeUp(m_Actor, kDefaultWakeCounter);
    }
}
Vector3f Rigidbody::GetPointVelocity(const Vector3f& worldPoint) const
{
    return Kit() ? Kit()->GetPointVelocity(m_Actor, worldPoint) : Vector3f(0.0F, 0.0F, 0.0F);
}
Vector3f Rigidbody::GetRelativePointVelocity(const Vector3f& localPoint) const
{
    PhysicsKit* kit = Kit();
    if (kit == nullptr)
        return Vector3f(0.0F, 0.0F, 0.0F);
    return kit->GetPointVelocity(m_Actor, kit->GetGlobalPosition(m_Actor) + kit->GetGlobalRotation(m_Actor) * localPoint);
}

void Rigidbody::AddForce(const Vector3f& force, int mode)
{
    if (PhysicsKit* kit = Kit())
        kit->AddForce(m_Actor, force, mode, true);
}
void Rigidbody::AddRelativeForce(const Vector3f& force, int mode)
{
    if (PhysicsKit* kit = Kit())
        kit->AddLocalForce(m_Actor, force, mode, true);
}
void Rigidbody::AddTorque(const Vector3f& torque, int mode)
{
    if (PhysicsKit* kit = Kit())
        kit->AddTorque(m_Actor, torque, mode, true);
}
void Rigidbody::AddRelativeTorque(const Vector3f& torque, int mode)
{
    if (PhysicsKit* kit = Kit())
        kit->AddLocalTorque(m_Actor, torque, mode, true);
}
void Rigidbody::AddForceAtPosition(const Vector3f& force, const Vector3f& position, int mode)
{
    if (PhysicsKit* kit = Kit())
        kit->AddForceAtPosition(m_Actor, force, position, mode, true);
}

void Rigidbody::ClosestPointOnBounds(const Vector3f& point, Vector3f& closest, float& squaredDistance) const
{
    PhysicsKit* kit = Kit();
    if (kit == nullptr)
    {
        closest = point;
        squaredDistance = 0.0F;
        return;
    }
    const std::vector<ShapeHandle> shapes = kit->GetShapes(m_Actor);
    if (shapes.empty())
    {
        closest = kit->GetCenterOfMassGlobal(m_Actor);
        squaredDistance = SqrMagnitude(closest - point);
        return;
    }
    squaredDistance = std::numeric_limits<float>::infinity();
    closest = point;
    for (ShapeHandle shape : shapes)
    {
        float distance;
        const Vector3f candidate = ClosestPointOnBox(point, kit->GetShapeWorldBounds(shape), distance);
        if (distance < squaredDistance)
        {
            squaredDistance = distance;
            closest = candidate;
        }
    }
}

void Rigidbody::AddExplosionForce(float force, const Vector3f& position, float radius, float upwardsModifier, int mode)
{
    PhysicsKit* kit = Kit();
    if (kit == nullptr)
        return;
    const Vector3f lowered = position - Vector3f(0.0F, upwardsModifier, 0.0F);
    Vector3f closest;
    float squaredDistance;
    ClosestPointOnBounds(position, closest, squaredDistance);
    if (upwardsModifier != 0.0F)
    {
        float unused;
        ClosestPointOnBounds(lowered, closest, unused);
    }
    const float falloff = radius > 0.00001F ? 1.0F - std::clamp(std::sqrt(squaredDistance) / radius, 0.0F, 1.0F) : 1.0F;
    Vector3f direction = closest - lowered;
    direction = Magnitude(direction) > 0.00001F ? Normalized(direction) : Vector3f(0.0F, 1.0F, 0.0F);
    if (!(kit->GetBodyFlags(m_Actor) & kBodyKinematic))
        kit->AddForceAtPosition(m_Actor, direction * (falloff * force), closest, mode, true);
}

bool Rigidbody::IsSleeping() const { return Kit() ? Kit()->IsSleeping(m_Actor) : false; }
void Rigidbody::Sleep()
{
    if (PhysicsKit* kit = Kit())
        kit->PutToSleep(m_Actor);
}
void Rigidbody::WakeUp()
{
    if (PhysicsKit* kit = Kit())
        kit->WakeUp(m_Actor, kDefaultWakeCounter);
}

std::vector<RaycastHit> Rigidbody::Sweep(const Vector3f& direction, float distance, int maxHits) const
{
    std::vector<RaycastHit> hits;
    PhysicsKit* kit = Kit();
    if (kit == nullptr)
        return hits;
    if (std::isinf(distance))
        distance = 1000000.0F;
    for (const SweepHit& kitHit : kit->LinearSweep(m_Actor, direction * distance, maxHits))
    {
        RaycastHit hit;
        hit.point = kitHit.point;
        hit.normal = kitHit.normal;
        hit.distance = kitHit.fraction * distance;
        hit.collider = static_cast<Collider*>(kit->GetShapeUserData(kitHit.shape));
        hits.push_back(hit);
    }
    return hits;
}

bool Rigidbody::SweepTest(const Vector3f& direction, float distance, RaycastHit& hit) const
{
    std::vector<RaycastHit> hits = Sweep(direction, distance, 1);
    if (hits.empty())
        return false;
    hit = hits[0];
    return true;
}

const std::vector<RaycastHit>& Rigidbody::SweepTestAll(const Vector3f& direction, float distance) const
{
    static std::vector<RaycastHit> s_Hits;
    s_Hits = Sweep(direction, distance, 128);
    return s_Hits;
}

void Rigidbody::ApplyRootMotionBuiltin(RootMotionData& motion)
{
    PhysicsKit* kit = Kit();
    if (kit == nullptr || motion.didApply)
        return;
    if (kit->GetBodyFlags(m_Actor) & kBodyKinematic)
    {
        SetPosition(kit->GetGlobalPosition(m_Actor) + motion.deltaPosition);
        SetRotation(motion.targetRotation);
    }
    else
    {
        const Quaternionf rotation = kit->GetGlobalRotation(m_Actor);
        const Quaternionf inverse = Inverse(rotation);
        const Vector3f velocity = kit->GetLinearVelocity(m_Actor);
        const Vector3f rootVelocity = motion.deltaPosition * GetTimeManager().GetInvDeltaTime();
        if (!(kit->GetBodyFlags(m_Actor) & kBodyDisableGravity))
        {
            PhysicsManager* manager = GetPhysicsManagerPtr();
            const Vector3f gravity = manager ? manager->GetGravity() : Vector3f(0.0F, -9.81F, 0.0F);
            kit->AddForce(m_Actor, gravity * -(1.0F - motion.gravityWeight), kForce, true);
        }
        const Vector3f localRoot = inverse * rootVelocity;
        const Vector3f localVelocity = inverse * velocity;
        const Vector3f blended(localRoot.x, (1.0F - motion.gravityWeight) * localRoot.y + motion.gravityWeight * localVelocity.y,
                               localRoot.z);
        kit->SetLinearVelocity(m_Actor, rotation * blended);
        MoveRotation(motion.targetRotation);
    }
    motion.didApply = true;
}
