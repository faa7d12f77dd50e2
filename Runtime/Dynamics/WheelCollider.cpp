#include "Runtime/Dynamics/WheelCollider.h"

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
#include "Runtime/Utilities/LogAssert.h"

NERIN_IMPLEMENT_CLASS(WheelCollider, &WheelCollider::InitializeClass, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(WheelCollider)
INSTANTIATE_TEMPLATE_TRANSFER(WheelCollider)

using namespace physkit;

namespace
{
    constexpr float kSmallestWheelValue = 0.00001F;
    constexpr float kPi = 3.1415927F;
    constexpr float kTwoPi = 6.2831855F;
    // The scene material without friction that wheels name.
    constexpr uint16_t kWheelMaterialIndex = 2;

    void OnWheelTransformChanged(void* receiver, int, MessageData& data)
    {
        PhysicsManager* manager = GetPhysicsManagerPtr();
        if (manager == nullptr || manager->GetTransformMessageEnabled())
            static_cast<WheelCollider*>(static_cast<Object*>(receiver))->TransformChanged(data.data.intValue);
    }

    TireFunctionDesc ToTireFunction(const WheelFrictionCurve& curve)
    {
        TireFunctionDesc function;
        function.extremumSlip = curve.extremumSlip;
        function.extremumValue = curve.extremumValue;
        function.asymptoteSlip = curve.asymptoteSlip;
        function.asymptoteValue = curve.asymptoteValue;
        function.stiffnessFactor = curve.stiffnessFactor;
        return function;
    }

    const WheelFrictionCurve kResetFriction = {1.0F, 20000.0F, 2.0F, 10000.0F, 1.0F};
} // namespace

WheelCollider::WheelCollider(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}

void WheelCollider::InitializeClass()
{
    Nerin::GameObject::RegisterMessageHandler(ClassID(WheelCollider), kTransformChanged, &OnWheelTransformChanged, kMessageParamInt);
}

void WheelCollider::Reset()
{
    Super::Reset();
    m_Center = Vector3f(0.0F, 0.0F, 0.0F);
    m_SuspensionSpring = JointSpring{1.0F, 0.0F, 0.0F};
    m_ForwardFriction = kResetFriction;
    m_SidewaysFriction = kResetFriction;
    m_Radius = 1.0F;
    m_SuspensionDistance = 0.1F;
    m_Mass = 1.0F;
}

void WheelCollider::SmartReset()
{
    Super::SmartReset();
    AABB bounds;
    if (GetGameObjectPtr() != nullptr && CalculateLocalAABB(GetGameObject(), &bounds))
    {
        SetCenter(bounds.GetCenter());
        SetRadius(bounds.GetExtent().y);
        SetSuspensionDistance(0.1F * bounds.GetExtent().y);
    }
    else
    {
        SetCenter(Vector3f(0.0F, 0.0F, 0.0F));
        SetRadius(1.0F);
        SetSuspensionDistance(0.1F);
    }
    SetForwardFriction(kResetFriction);
    SetSidewaysFriction(kResetFriction);
}

float WheelCollider::GetGlobalRadius() const
{
    const float sy = QueryTransform() ? GetTransform().GetWorldScaleLossy().y : 1.0F;
    return std::max(std::fabs(sy * m_Radius), kSmallestWheelValue);
}

float WheelCollider::GetGlobalSuspensionDistance() const
{
    const float sy = QueryTransform() ? GetTransform().GetWorldScaleLossy().y : 1.0F;
    return std::max(std::fabs(sy * m_SuspensionDistance), kSmallestWheelValue);
}

Vector3f WheelCollider::GetGlobalCenter() const { return QueryTransform() ? GetTransform().TransformPoint(m_Center) : m_Center; }

WheelDesc WheelCollider::MakeWheelDesc() const
{
    WheelDesc wheel;
    wheel.suspensionTravel = GetGlobalSuspensionDistance();
    wheel.spring = m_SuspensionSpring.spring;
    wheel.damper = m_SuspensionSpring.damper;
    wheel.targetValue = m_SuspensionSpring.targetPosition;
    wheel.longitudinal = ToTireFunction(m_ForwardFriction);
    wheel.lateral = ToTireFunction(m_SidewaysFriction);
    wheel.inverseWheelMass = 1.0F / std::max(m_Mass, kSmallestWheelValue);
    wheel.wheelFlags = kWheelInputLateralSlipVelocity | kWheelInputLongitudinalSlipVelocity;
    return wheel;
}

void WheelCollider::Create(const Rigidbody* ignoreRigidbody)
{
    if (m_Shape)
        Cleanup();
    if (QueryTransform() == nullptr)
        return;
    ShapeDesc desc;
    desc.type = ShapeType::Wheel;
    desc.radius = GetGlobalRadius();
    desc.wheel = MakeWheelDesc();
    desc.materialIndex = kWheelMaterialIndex;
    m_IsTrigger = false;
    if (FindNewAttachedRigidbody(ignoreRigidbody) != nullptr)
        FinalizeCreate(desc, false, ignoreRigidbody);
    else
        ErrorStringObject("WheelCollider requires an attached Rigidbody to function.", this);
}

void WheelCollider::WakeBody()
{
    PhysicsKit* kit = Kit();
    if (kit != nullptr && m_Shape)
        kit->WakeUp(kit->GetShapeActor(m_Shape), kDefaultWakeCounter);
}

template<class Change>
void WheelCollider::ChangeWheel(Change change)
{
    if (!m_Shape)
        return;
    ChangeShape(change);
    WakeBody();
}

void WheelCollider::ScaleChanged()
{
    const float radius = GetGlobalRadius();
    const float travel = GetGlobalSuspensionDistance();
    ChangeWheel([radius, travel](ShapeDesc& desc) {
        desc.radius = radius;
        desc.wheel.suspensionTravel = travel;
    });
}

void WheelCollider::TransformChanged(int mask)
{
    if (!m_Shape)
        return;
    UpdateShapePlacement(mask, false);
    WakeBody();
}

bool WheelCollider::GetRelativeToParentPositionAndRotation(Transform& transform, Transform& bodyTransform, Matrix4x4f& matrix)
{
    return GetRelativeToParentPositionAndRotationUtility(transform, bodyTransform, m_Center, matrix);
}

void WheelCollider::FetchPoseFromTransform() { FetchPoseFromTransformUtility(m_Center); }

void WheelCollider::SetCenter(const Vector3f& center)
{
    m_Center = center;
    if (!m_Shape)
        return;
    TransformChanged(Transform::kPositionChanged | Transform::kRotationChanged);
}

void WheelCollider::SetRadius(float radius)
{
    m_Radius = radius;
    const float scaled = GetGlobalRadius();
    ChangeWheel([scaled](ShapeDesc& desc) { desc.radius = scaled; });
}

void WheelCollider::SetSuspensionDistance(float distance)
{
    m_SuspensionDistance = distance;
    const float scaled = GetGlobalSuspensionDistance();
    ChangeWheel([scaled](ShapeDesc& desc) { desc.wheel.suspensionTravel = scaled; });
}

void WheelCollider::SetSuspensionSpring(const JointSpring& spring)
{
    m_SuspensionSpring = spring;
    ChangeWheel([spring](ShapeDesc& desc) {
        desc.wheel.spring = spring.spring;
        desc.wheel.damper = spring.damper;
        desc.wheel.targetValue = spring.targetPosition;
    });
}

void WheelCollider::SetForwardFriction(const WheelFrictionCurve& curve)
{
    m_ForwardFriction = curve;
    const TireFunctionDesc function = ToTireFunction(curve);
    ChangeWheel([function](ShapeDesc& desc) { desc.wheel.longitudinal = function; });
}

void WheelCollider::SetSidewaysFriction(const WheelFrictionCurve& curve)
{
    m_SidewaysFriction = curve;
    const TireFunctionDesc function = ToTireFunction(curve);
    ChangeWheel([function](ShapeDesc& desc) { desc.wheel.lateral = function; });
}

void WheelCollider::SetMass(float mass)
{
    if (mass == m_Mass)
        return;
    m_Mass = std::max(mass, kSmallestWheelValue);
    const float inverse = 1.0F / std::max(m_Mass, kSmallestWheelValue);
    ChangeWheel([inverse](ShapeDesc& desc) { desc.wheel.inverseWheelMass = inverse; });
}

void WheelCollider::SetMotorTorque(float torque)
{
    ChangeWheel([torque](ShapeDesc& desc) { desc.wheel.motorTorque = torque; });
}

void WheelCollider::SetBrakeTorque(float torque)
{
    ChangeWheel([torque](ShapeDesc& desc) { desc.wheel.brakeTorque = torque; });
}

void WheelCollider::SetSteerAngle(float degrees)
{
    const float radians = degrees / 360.0F * 2.0F * kPi;
    ChangeWheel([radians](ShapeDesc& desc) { desc.wheel.steerAngle = radians; });
}

float WheelCollider::GetMotorTorque() const
{
    ShapeDesc desc;
    return Kit() != nullptr && Kit()->GetShapeDesc(m_Shape, desc) ? desc.wheel.motorTorque : 0.0F;
}

float WheelCollider::GetBrakeTorque() const
{
    ShapeDesc desc;
    return Kit() != nullptr && Kit()->GetShapeDesc(m_Shape, desc) ? desc.wheel.brakeTorque : 0.0F;
}

float WheelCollider::GetSteerAngle() const
{
    ShapeDesc desc;
    if (Kit() == nullptr || !Kit()->GetShapeDesc(m_Shape, desc))
        return 0.0F;
    return desc.wheel.steerAngle * 0.5F / kPi * 360.0F;
}

float WheelCollider::GetRpm() const
{
    if (Kit() == nullptr || !m_Shape)
        return 0.0F;
    return float(double(Kit()->GetWheelAxleSpeed(m_Shape)) / double(kTwoPi) * 60.0);
}

bool WheelCollider::IsGrounded() const
{
    WheelContact contact;
    return Kit() != nullptr && m_Shape && Kit()->GetWheelContact(m_Shape, contact);
}

bool WheelCollider::GetGroundHit(WheelHit& hit) const
{
    WheelContact contact;
    if (Kit() == nullptr || !m_Shape || !Kit()->GetWheelContact(m_Shape, contact))
        return false;
    hit.point = contact.point;
    hit.normal = contact.normal;
    hit.forwardDir = contact.longitudinalDirection;
    hit.sidewaysDir = contact.lateralDirection;
    hit.force = contact.contactForce;
    hit.forwardSlip = contact.longitudinalSlip;
    hit.sidewaysSlip = contact.lateralSlip;
    hit.collider = static_cast<Collider*>(Kit()->GetShapeUserData(contact.otherShape));
    return true;
}

void WheelCollider::AwakeFromLoad(AwakeFromLoadMode mode)
{
    if (m_Shape)
    {
        SetCenter(m_Center);
        SetRadius(m_Radius);
        SetSuspensionDistance(m_SuspensionDistance);
        SetSuspensionSpring(m_SuspensionSpring);
        SetForwardFriction(m_ForwardFriction);
        SetSidewaysFriction(m_SidewaysFriction);
        SetMass(m_Mass);
    }
    Super::AwakeFromLoad(mode);
    // The base gives a live shape the material of the collider, which a wheel does not have.
    if (m_Shape)
        ChangeShape([](ShapeDesc& desc) { desc.materialIndex = kWheelMaterialIndex; });
}
