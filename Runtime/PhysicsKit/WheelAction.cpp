#include "Runtime/PhysicsKit/WheelAction.h"

#include <algorithm>
#include <cmath>

#include <BulletDynamics/Dynamics/btRigidBody.h>

namespace physkit
{
namespace
{
    Vector3f ToVector(const btVector3& v) { return Vector3f(v.x(), v.y(), v.z()); }

    // Brings `value` towards 0 by at most `amount`.
    float Towards0(float value, float amount) { return std::fabs(value) <= amount ? 0.0F : value - std::copysign(amount, value); }

    float Clamp(float value, float limit) { return std::clamp(value, -limit, limit); }

    // The impulse denominators of a body (1 / effective mass) at a point along a direction; 0 for a body
    // that does not move.
    float Denominator(const btRigidBody* body, const btVector3& point, const btVector3& direction)
    {
        if (body == nullptr || body->getInvMass() == 0.0F)
            return 0.0F;
        return body->computeImpulseDenominator(point, direction);
    }

    void PushPair(btRigidBody& body, btRigidBody* ground, const btVector3& point, const btVector3& impulse)
    {
        body.applyImpulse(impulse, point - body.getCenterOfMassPosition());
        if (ground != nullptr && ground->getInvMass() > 0.0F)
        {
            ground->applyImpulse(-impulse, point - ground->getCenterOfMassPosition());
            ground->activate(true);
        }
    }
}

void WheelAction::Step(float deltaTime)
{
    const float dt = deltaTime;
    if (!(dt > 0.0F) || !m_Body.isActive())
        return;
    const btTransform pose = m_World.WheelPose(m_Shape);
    const btVector3 up = pose.getBasis() * btVector3(0, 1, 0);
    const btVector3 from = pose.getOrigin();
    const float travel = m_Desc.suspensionTravel;
    const float inverseMass = m_Desc.inverseWheelMass;

    m_AxleSpeed += m_Desc.motorTorque * inverseMass * dt;
    const float brakeSpeed = std::fabs(m_Desc.brakeTorque) * inverseMass * dt;

    WheelWorld::GroundHit hit;
    if (!m_World.CastWheelRay(m_Shape, from, from - up * (m_Radius + travel), hit))
    {
        m_Contact = WheelContact();
        m_AxleSpeed = Towards0(m_AxleSpeed, brakeSpeed);
        m_WasGrounded = false;
        return;
    }

    // Suspension: the wheel's centre sits `position` below the shape's origin. The damper works on the
    // rate at which the compression changes from step to step; the load pushes along the ground's normal.
    const float position = std::clamp(hit.distance - m_Radius, 0.0F, travel);
    const float compression = travel - position;
    const float compressionSpeed = m_WasGrounded ? (compression - m_LastCompression) / dt : 0.0F;
    m_LastCompression = compression;
    m_WasGrounded = true;
    const btVector3 normal = hit.normal.length2() > 0.0F ? hit.normal.normalized() : up;
    const float load = std::max(0.0F, m_Desc.spring * (compression - m_Desc.targetValue * travel) + m_Desc.damper * compressionSpeed);
    PushPair(m_Body, hit.body, hit.point, normal * (load * dt));
    if (hit.distance < m_Radius)
    {
        // Bottomed out: the suspension's stop takes the rest of the motion into the ground.
        const btVector3 relative = m_Body.getVelocityInLocalPoint(hit.point - m_Body.getCenterOfMassPosition()) -
                                   (hit.body ? hit.body->getVelocityInLocalPoint(hit.point - hit.body->getCenterOfMassPosition()) : btVector3(0, 0, 0));
        const float into = -relative.dot(normal);
        const float denominator = Denominator(&m_Body, hit.point, normal) + Denominator(hit.body, hit.point, normal);
        if (into > 0.0F && denominator > 0.0F)
            PushPair(m_Body, hit.body, hit.point, normal * (into / denominator));
    }

    // The tire's frame on the ground.
    const btVector3 straight = pose.getBasis() * btVector3(0, 0, 1);
    const btVector3 steered = straight * std::cos(m_Desc.steerAngle) + up.cross(straight) * std::sin(m_Desc.steerAngle);
    btVector3 longitudinal = steered - normal * steered.dot(normal);
    if (longitudinal.length2() < 1e-12F)
        longitudinal = normal.cross(pose.getBasis() * btVector3(1, 0, 0)).cross(normal);
    longitudinal.normalize();
    const btVector3 lateral = normal.cross(longitudinal);

    // Forwards: the tire's impulse makes the rim speed and the ground speed agree, within its grip.
    const btVector3 moved = m_Body.getVelocityInLocalPoint(hit.point - m_Body.getCenterOfMassPosition()) -
                            (hit.body ? hit.body->getVelocityInLocalPoint(hit.point - hit.body->getCenterOfMassPosition()) : btVector3(0, 0, 0));
    const float groundSpeed = moved.dot(longitudinal);
    const float bodyTerm = Denominator(&m_Body, hit.point, longitudinal) + Denominator(hit.body, hit.point, longitudinal);
    const float wheelTerm = m_Radius * m_Radius * inverseMass;
    float slip = m_AxleSpeed * m_Radius - groundSpeed;
    // The most force the tire passes per unit of its function's value.
    const float gripPerValue = load * hit.friction / kTireValuePerLoad;
    const float grip = std::fabs(EvaluateTireFunction(m_Desc.longitudinal, slip)) * gripPerValue * dt;
    float impulse = 0.0F;
    if (brakeSpeed > 0.0F && std::fabs(m_AxleSpeed) <= brakeSpeed)
    {
        // The brake holds the axle: the tire pulls the ground speed towards 0, as far as the brake's
        // remaining torque and the grip allow.
        const float spare = (brakeSpeed - std::fabs(m_AxleSpeed)) / std::max(m_Radius * inverseMass, 1e-12F);
        m_AxleSpeed = 0.0F;
        slip = -groundSpeed;
        if (bodyTerm > 0.0F)
            impulse = Clamp(slip / bodyTerm, std::min(spare, std::fabs(EvaluateTireFunction(m_Desc.longitudinal, slip)) * gripPerValue * dt));
    }
    else
    {
        m_AxleSpeed = Towards0(m_AxleSpeed, brakeSpeed);
        slip = m_AxleSpeed * m_Radius - groundSpeed;
        if (bodyTerm + wheelTerm > 0.0F)
            impulse = Clamp(slip / (bodyTerm + wheelTerm), grip);
        m_AxleSpeed -= impulse * m_Radius * inverseMass;
    }
    PushPair(m_Body, hit.body, hit.point, longitudinal * impulse);

    // Sideways: the tire stops the sliding, within its grip.
    const float sideSpeed = moved.dot(lateral);
    const float sideTerm = Denominator(&m_Body, hit.point, lateral) + Denominator(hit.body, hit.point, lateral);
    if (sideTerm > 0.0F)
    {
        const float sideGrip = std::fabs(EvaluateTireFunction(m_Desc.lateral, sideSpeed)) * gripPerValue * dt;
        PushPair(m_Body, hit.body, hit.point, lateral * Clamp(-sideSpeed / sideTerm, sideGrip));
    }

    m_Contact.otherShape = ShapeHandle{hit.shape};
    m_Contact.point = ToVector(hit.point);
    m_Contact.normal = ToVector(normal);
    m_Contact.longitudinalDirection = ToVector(longitudinal);
    m_Contact.lateralDirection = ToVector(lateral);
    m_Contact.contactForce = load;
    m_Contact.longitudinalSlip = slip;
    m_Contact.lateralSlip = sideSpeed;
    m_Contact.contactPosition = position;
}
} // namespace physkit
