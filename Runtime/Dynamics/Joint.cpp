#include "Runtime/Dynamics/Joint.h"

#include <limits>

#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Filters/AABBUtility.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

NERIN_IMPLEMENT_ABSTRACT_CLASS_IN_NAMESPACE(Nerin, Joint, nullptr, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(Nerin::Joint)
INSTANTIATE_TEMPLATE_TRANSFER(Nerin::Joint)

using namespace physkit;

namespace Nerin
{
namespace
{
    // The connected body when it resolves to a body whose game object exists and is active; the world
    // (null) otherwise. Frames and actors both follow this test.
    Rigidbody* ActiveBody(const PPtr<Rigidbody>& reference)
    {
        Rigidbody* body = reference;
        if (body == nullptr || body->GetGameObjectPtr() == nullptr || !body->GetGameObject().IsActive())
            return nullptr;
        return body;
    }
} // namespace

float ToNovodexInfinity(float value) { return value >= std::numeric_limits<float>::infinity() ? 3.4028235e38F : value; }

Joint::Joint(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_BreakForce(std::numeric_limits<float>::infinity()), m_BreakTorque(std::numeric_limits<float>::infinity())
{
}

Joint::~Joint() { Cleanup(); }

PhysicsKit* Joint::Kit() { return GetDynamicsSDK(); }

bool Joint::IsGameObjectActive() const { return GetGameObjectPtr() != nullptr && GetGameObject().IsActive(); }

Rigidbody* Joint::GetConnectedBody() const { return m_ConnectedBody; }

void Joint::Cleanup()
{
    if (!m_Joint)
        return;
    if (PhysicsKit* kit = Kit())
        kit->ReleaseJoint(m_Joint);
    m_Joint = JointHandle{};
}

void Joint::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if (IsGameObjectActive())
        Create();
    else
        Cleanup();
}

void Joint::Deactivate(DeactivateOperation operation)
{
    Super::Deactivate(operation);
    Cleanup();
}

void Joint::CheckConsistency()
{
    Super::CheckConsistency();
    const Rigidbody* own = QueryComponent<Rigidbody>();
    if (own != nullptr && m_ConnectedBody.GetInstanceID() != 0 && static_cast<Rigidbody*>(m_ConnectedBody) == own)
        m_ConnectedBody = PPtr<Rigidbody>();
}

void Joint::Reset()
{
    Super::Reset();
    m_Axis = Vector3f(1.0F, 0.0F, 0.0F);
    m_Anchor = Vector3f(0.0F, 0.0F, 0.0F);
    AABB bounds;
    if (GetGameObjectPtr() != nullptr && CalculateLocalAABB(GetGameObject(), &bounds))
        m_Anchor = Vector3f(0.0F, bounds.GetCenter().y + bounds.GetExtent().y, 0.0F);
}

void Joint::SetBreakForce(float force)
{
    m_BreakForce = force;
    if (PhysicsKit* kit = Kit(); kit && m_Joint)
        kit->SetJointBreakable(m_Joint, ToNovodexInfinity(m_BreakForce), ToNovodexInfinity(m_BreakTorque));
}

void Joint::SetBreakTorque(float torque)
{
    m_BreakTorque = torque;
    if (PhysicsKit* kit = Kit(); kit && m_Joint)
        kit->SetJointBreakable(m_Joint, ToNovodexInfinity(m_BreakForce), ToNovodexInfinity(m_BreakTorque));
}

void Joint::SetConnectedBody(PPtr<Rigidbody> body)
{
    m_ConnectedBody = body;
    if (IsGameObjectActive())
        Create();
}

void Joint::CalculateGlobalHingeSpace(Vector3f& anchor, Vector3f& axis, Vector3f& normal) const
{
    Vector3f a = SqrMagnitude(m_Axis) < Vector3f::epsilon ? Vector3f(1.0F, 0.0F, 0.0F) : m_Axis;
    Vector3f n = Cross(a, m_Anchor);
    OrthoNormalize(&a, &n);
    const Transform& transform = GetTransform();
    anchor = transform.TransformPoint(m_Anchor);
    axis = transform.TransformDirection(a);
    normal = transform.TransformDirection(n);
}

void Joint::SetupAxes(JointDesc& desc, int mask)
{
    Vector3f anchor, axis, normal;
    CalculateGlobalHingeSpace(anchor, axis, normal);
    const Transform& own = GetTransform();
    if (mask & kSetupAnchor)
        desc.localAnchor[0] = own.InverseTransformDirection(anchor - own.GetPosition());
    if (mask & kSetupAxis)
    {
        desc.localNormal[0] = own.InverseTransformDirection(normal);
        desc.localAxis[0] = own.InverseTransformDirection(axis);
    }
    // The second frame is the connected body's only when the joint holds to that body; else the world.
    const Rigidbody* connected = ActiveBody(m_ConnectedBody);
    const Transform* other = connected != nullptr ? connected->QueryTransform() : nullptr;
    if (other != nullptr)
    {
        if (mask & kSetupAnchor)
            desc.localAnchor[1] = other->InverseTransformDirection(anchor - other->GetPosition());
        if (mask & kSetupAxis)
        {
            desc.localAxis[1] = other->InverseTransformDirection(axis);
            desc.localNormal[1] = other->InverseTransformDirection(normal);
        }
    }
    else
    {
        if (mask & kSetupAnchor)
            desc.localAnchor[1] = anchor;
        if (mask & kSetupAxis)
        {
            desc.localAxis[1] = axis;
            desc.localNormal[1] = normal;
        }
    }
}

void Joint::FinalizeCreateImpl(JointDesc& desc, bool swapBodies)
{
    desc.maxForce = ToNovodexInfinity(m_BreakForce);
    desc.maxTorque = ToNovodexInfinity(m_BreakTorque);
    desc.userData = this;
    bool changed = false;
    ActorHandle ownActor;
    if (Rigidbody* body = QueryComponent<Rigidbody>())
    {
        body->Create(true);
        body->FetchPoseFromTransform();
        ownActor = body->GetActor();
    }
    const int own = swapBodies ? 1 : 0;
    if (desc.actor[own] != ownActor)
    {
        desc.actor[own] = ownActor;
        changed = true;
    }
    ActorHandle otherActor;
    if (Rigidbody* connected = ActiveBody(m_ConnectedBody))
    {
        connected->Create(true);
        connected->FetchPoseFromTransform();
        otherActor = connected->GetActor();
    }
    const int other = swapBodies ? 0 : 1;
    if (desc.actor[other] != otherActor)
    {
        desc.actor[other] = otherActor;
        changed = true;
    }
    if (changed)
        Cleanup();
    if (!m_AxesInitialized || !m_Joint)
    {
        SetupAxes(desc, kSetupAxis | kSetupAnchor);
        m_AxesInitialized = true;
    }
}

void Joint::ReadLiveJoint(JointDesc& desc) const
{
    PhysicsKit* kit = Kit();
    if (kit != nullptr && m_Joint && kit->GetJointState(m_Joint) == kJointSimulating)
        kit->SaveJointToDesc(m_Joint, desc);
}

void Joint::CreateOrLoad(const JointDesc& desc)
{
    PhysicsKit* kit = Kit();
    if (kit == nullptr)
        return;
    if (m_Joint)
        kit->LoadJointFromDesc(m_Joint, desc);
    else
        m_Joint = kit->CreateJoint(GetDynamicsScene(), desc);
}

void Joint::UpdateFrames(JointDesc& desc, int mask)
{
    if (!IsGameObjectActive())
        return;
    ChangeLiveJoint(desc, [&](JointDesc& live) { SetupAxes(live, mask); });
}
} // namespace Nerin
