// The joints' work around each internal step. Before it, a limited hinge turns its frame to its unwrapped
// angle, so that Bullet measures angles near zero and the limits, placed relative to that angle, may lie
// beyond half a turn; and slerp drives give their torque. After it, joints that passed their projection
// distance or angle are put back within their limits, and joints whose force or torque passed their break
// limits stop acting (reported after the step).

#include "Runtime/PhysicsKit/BulletPhysicsKit.h"

#include <algorithm>
#include <cmath>

namespace physkit::bullet
{
namespace
{
    // The error reduction of a hard limit: the solver's own.
    constexpr float kStopErp = 0.4F;
    // How near Bullet's measured angle may come to half a turn.
    constexpr float kWindowEdge = SIMD_PI - 0.01F;

    bool Moves(const btRigidBody& body) { return !body.isStaticOrKinematicObject(); }

    btMatrix3x3 TurnXYZ(const btVector3& angles)
    {
        return btMatrix3x3(btQuaternion(btVector3(1, 0, 0), angles.x())) * btMatrix3x3(btQuaternion(btVector3(0, 1, 0), angles.y())) *
               btMatrix3x3(btQuaternion(btVector3(0, 0, 1), angles.z()));
    }

    // The largest swing of an elliptical cone of spans s1 (about y) and s2 (about z) about the unit axis
    // (0, y, z).
    float ConeLimit(float y, float z, float s1, float s2)
    {
        float inverse = 0.0F;
        const float parts[2][2] = {{y, s1}, {z, s2}};
        for (const auto& part : parts)
            if (std::fabs(part[0]) > 1e-6F)
            {
                if (part[1] < 1e-6F)
                    return 0.0F;
                inverse += (part[0] / part[1]) * (part[0] / part[1]);
            }
        return inverse > 0.0F ? 1.0F / std::sqrt(inverse) : SIMD_PI;
    }
} // namespace

void BulletPhysicsKit::AfterInternalStep(btDynamicsWorld* world, btScalar seconds)
{
    if (s_Kit)
        s_Kit->AfterJointStep(*static_cast<Scene*>(world->getWorldUserInfo()), seconds);
}

void BulletPhysicsKit::BeforeJointStep(Scene& scene, float seconds)
{
    StepJointSprings(scene, seconds);
    for (uint32_t j : scene.joints)
    {
        Joint* joint = m_Joints.Get(j);
        if (joint == nullptr || !joint->constraint || !joint->constraint->isEnabled())
            continue;
        if (joint->unwrapped)
            UnwrapHinge(*joint, seconds);
        else if (joint->type == JointType::D6 && (joint->d6.flags & kD6SlerpDrive) && joint->d6.slerpDrive.driveType != 0)
            DriveSlerp(*joint, seconds);
    }
}

void BulletPhysicsKit::AfterJointStep(Scene& scene, float seconds)
{
    (void)seconds;
    for (uint32_t j : scene.joints)
    {
        Joint* joint = m_Joints.Get(j);
        if (joint == nullptr || !joint->constraint || !joint->constraint->isEnabled())
            continue;
        TestBreak(*joint);
        if (joint->constraint->isEnabled() && joint->type == JointType::D6 && joint->d6.projectionMode != 0)
            Project(*joint);
    }
}

// Follows the hinge's angle through the last step, turns frame A to it and places the limits, the stop's
// hardness and bounce (of the nearer limit) and the spring's target relative to it. A hardness h below 1
// softens the stop (its mixing the step times the inverse inertia about the axis times (1 - h) / h) and
// makes its error reduction h times the solver's; 0, the hardness of stored limits, is hard.
void BulletPhysicsKit::UnwrapHinge(Joint& joint, float seconds)
{
    auto& c = static_cast<btGeneric6DofSpring2Constraint&>(*joint.constraint);
    const RevoluteJointDesc& d = joint.revolute;
    c.calculateTransforms();
    joint.angle += WrapAngle(c.getAngle(0) + joint.turn - joint.angle);
    joint.turn = joint.angle;
    // Bullet's angle is A's turn relative to B: A's frame turned back by the angle measures zero.
    c.setFrames(joint.frameA * btTransform(btQuaternion(btVector3(1, 0, 0), -joint.turn)), joint.frameB);
    const float low = d.limit.low.value - joint.turn;
    const float high = d.limit.high.value - joint.turn;
    if (low <= -kWindowEdge && high >= kWindowEdge)
        SetAxisRange(c, 3, kD6Free, 0.0F, 0.0F);
    else
        SetAxisRange(c, 3, kD6Limited, std::clamp(low, -kWindowEdge, kWindowEdge), std::clamp(high, -kWindowEdge, kWindowEdge));
    const bool nearLow = std::fabs(joint.angle - d.limit.low.value) <= std::fabs(d.limit.high.value - joint.angle);
    const JointLimitDesc& side = nearLow ? d.limit.low : d.limit.high;
    c.setBounce(3, side.restitution);
    const float hardness = side.hardness > 0.0F && side.hardness < 1.0F ? side.hardness : 1.0F;
    const btVector3 axis = c.getCalculatedTransformA().getBasis().getColumn(0);
    const float inverseInertia = axis.dot(c.getRigidBodyA().getInvInertiaTensorWorld() * axis) + axis.dot(c.getRigidBodyB().getInvInertiaTensorWorld() * axis);
    c.setParam(BT_CONSTRAINT_STOP_ERP, kStopErp * hardness, 3);
    c.setParam(BT_CONSTRAINT_STOP_CFM, seconds * inverseInertia * (1.0F - hardness) / hardness, 3);
    if (d.flags & kRevoluteSpringEnabled)
        c.setEquilibriumPoint(3, d.spring.targetValue - joint.turn);
}

// The slerp drive: one torque about the axis of the rotation still to go from A's frame (relative to B's,
// as the kit's angles are) to the drive's orientation, spring times the angle, plus damping times the difference to the target
// angular velocity (of a velocity drive; zero otherwise), within the force limit. It is integrated
// implicitly over the step against both bodies' inertia, so that a stiff spring does not overshoot.
void BulletPhysicsKit::DriveSlerp(Joint& joint, float seconds)
{
    btRigidBody& a = joint.constraint->getRigidBodyA();
    btRigidBody& b = joint.constraint->getRigidBodyB();
    if (!(Moves(a) && a.isActive()) && !(Moves(b) && b.isActive()))
        return;
    const D6JointDesc& d = joint.d6;
    const JointDriveDesc& drive = d.slerpDrive;
    const btMatrix3x3 frameA = a.getCenterOfMassTransform().getBasis() * joint.frameA.getBasis();
    const btMatrix3x3 frameB = b.getCenterOfMassTransform().getBasis() * joint.frameB.getBasis();
    btQuaternion target = ToBt(d.driveOrientation);
    target = target.length2() > 1e-12F ? target.normalized() : btQuaternion::getIdentity();
    btQuaternion relative;
    (frameB.transpose() * frameA).getRotation(relative);
    btQuaternion rest = target * relative.inverse();
    if (rest.getW() < 0.0F)
        rest = -rest;
    const float angle = rest.getAngle();
    const btVector3 error = angle > 1e-6F ? frameB * (rest.getAxis() * angle) : btVector3(0, 0, 0);
    const float h = seconds;
    const float k = (drive.driveType & kD6DrivePosition) ? std::max(drive.spring, 0.0F) : 0.0F;
    const float damping = std::max(drive.damping, 0.0F);
    const btVector3 targetVelocity = (drive.driveType & kD6DriveVelocity) ? frameB * ToBt(d.driveAngularVelocity) : btVector3(0, 0, 0);
    const btVector3 velocity = a.getAngularVelocity() - b.getAngularVelocity();
    // At the target, and turning as the drive asks: nothing to give, and the bodies may sleep.
    if (error.length2() < 1e-10F && (targetVelocity - velocity).length2() < 1e-10F)
        return;
    btMatrix3x3 inverseInertia;
    inverseInertia.setValue(0, 0, 0, 0, 0, 0, 0, 0, 0);
    if (Moves(a))
        inverseInertia = inverseInertia + a.getInvInertiaTensorWorld();
    if (Moves(b))
        inverseInertia = inverseInertia + b.getInvInertiaTensorWorld();
    const float gain = h * h * k + h * damping;
    const btMatrix3x3 system = btMatrix3x3::getIdentity() + inverseInertia * gain;
    if (std::fabs(system.determinant()) < 1e-12F)
        return;
    btVector3 impulse = system.inverse() * (error * (h * k) + targetVelocity * (h * damping) - velocity * gain);
    const float size = impulse.length();
    const float most = drive.forceLimit * h;
    if (!(size > 0.0F) || !std::isfinite(size))
        return;
    if (size > most)
        impulse *= most / size;
    if (Moves(a))
    {
        a.activate(true);
        a.applyTorqueImpulse(impulse);
    }
    if (Moves(b))
    {
        b.activate(true);
        b.applyTorqueImpulse(-impulse);
    }
}

// Puts the joint back within its limits when it strayed beyond the projection distance (and, in mode 1,
// beyond the projection angle): the rotation first, about the anchor, then the position. Actor 0's body
// moves, or actor 1's when actor 0's cannot.
void BulletPhysicsKit::Project(Joint& joint)
{
    const D6JointDesc& d = joint.d6;
    btRigidBody& a = joint.constraint->getRigidBodyA();
    btRigidBody& b = joint.constraint->getRigidBodyB();
    const bool moveA = Moves(a);
    if (!moveA && !Moves(b))
        return;
    btTransform bodyA = a.getCenterOfMassTransform();
    btTransform bodyB = b.getCenterOfMassTransform();
    btTransform fA = bodyA * joint.frameA;
    btTransform fB = bodyB * joint.frameB;
    if (d.projectionMode == 1)
    {
        // A's frame relative to B's (the kit's angles), and the nearest turn the limits allow: in a cone
        // the swing of A's axis in B's frame and A's twist, as Bullet measures them.
        const btMatrix3x3 relative = fB.getBasis().transpose() * fA.getBasis();
        btMatrix3x3 allowed;
        if (joint.coneTwist)
        {
            btQuaternion r;
            relative.getRotation(r);
            const btQuaternion swing = shortestArcQuat(btVector3(1, 0, 0), relative.getColumn(0));
            const btQuaternion twist = swing.inverse() * r;
            const float low = std::max(d.twistLimit.low.value, -SIMD_PI);
            const float high = std::max(std::min(d.twistLimit.high.value, SIMD_PI), low);
            const float twistAngle = std::clamp(WrapAngle(2.0F * std::atan2(twist.getX(), twist.getW())), low, high);
            btQuaternion allowedSwing = swing;
            const float swingAngle = swing.getAngle();
            if (swingAngle > 1e-6F)
            {
                const btVector3 axis = swing.getAxis();
                const float limit = ConeLimit(axis.y(), axis.z(), std::min(std::fabs(d.swing1Limit.value), SIMD_PI), std::min(std::fabs(d.swing2Limit.value), SIMD_PI));
                allowedSwing = btQuaternion(axis, std::min(swingAngle, limit));
            }
            allowed = btMatrix3x3(allowedSwing * btQuaternion(btVector3(1, 0, 0), twistAngle));
        }
        else
        {
            btVector3 angles = EulerXYZ(relative);
            const int motions[3] = {d.twistMotion, d.swing1Motion, d.swing2Motion};
            const float lows[3] = {d.twistLimit.low.value, -std::fabs(d.swing1Limit.value), -std::fabs(d.swing2Limit.value)};
            const float highs[3] = {d.twistLimit.high.value, std::fabs(d.swing1Limit.value), std::fabs(d.swing2Limit.value)};
            for (int k = 0; k < 3; ++k)
                if (motions[k] == kD6Locked)
                    angles[k] = 0.0F;
                else if (motions[k] == kD6Limited)
                    angles[k] = std::clamp(float(angles[k]), std::min(lows[k], highs[k]), highs[k]);
            allowed = TurnXYZ(angles);
        }
        btQuaternion error;
        (relative.transpose() * allowed).getRotation(error);
        const float angle = 2.0F * std::acos(std::min(std::fabs(float(error.getW())), 1.0F));
        if (angle > d.projectionAngle)
        {
            // The moved body turns about its anchor to the allowed relative turn.
            if (moveA)
            {
                const btMatrix3x3 basis = fB.getBasis() * allowed * joint.frameA.getBasis().transpose();
                bodyA = btTransform(basis, fA.getOrigin() - basis * joint.frameA.getOrigin());
                a.setCenterOfMassTransform(bodyA);
            }
            else
            {
                const btMatrix3x3 basis = fA.getBasis() * allowed.transpose() * joint.frameB.getBasis().transpose();
                bodyB = btTransform(basis, fB.getOrigin() - basis * joint.frameB.getOrigin());
                b.setCenterOfMassTransform(bodyB);
            }
            fA = bodyA * joint.frameA;
            fB = bodyB * joint.frameB;
        }
    }
    // B's anchor relative to A's in A's frame, and the nearest offset the linear motions allow.
    const btVector3 offset = fA.getBasis().transpose() * (fB.getOrigin() - fA.getOrigin());
    const int linear[3] = {d.xMotion, d.yMotion, d.zMotion};
    btVector3 allowed = offset;
    btVector3 limited(0, 0, 0);
    for (int k = 0; k < 3; ++k)
        if (linear[k] == kD6Locked)
            allowed[k] = 0.0F;
        else if (linear[k] == kD6Limited)
            limited[k] = offset[k];
    const float length = limited.length();
    const float radius = std::max(d.linearLimit.value, 0.0F);
    if (length > radius)
        for (int k = 0; k < 3; ++k)
            if (linear[k] == kD6Limited)
                allowed[k] = offset[k] * (radius / length);
    const btVector3 error = fA.getBasis() * (offset - allowed);
    if (!(error.length() > d.projectionDistance))
        return;
    if (moveA)
    {
        bodyA.setOrigin(bodyA.getOrigin() + error);
        a.setCenterOfMassTransform(bodyA);
    }
    else
    {
        bodyB.setOrigin(bodyB.getOrigin() - error);
        b.setCenterOfMassTransform(bodyB);
    }
}

// The joint's force and its torque about actor 0's anchor in the last step, against the break limits
// apart; a joint over either stops acting, carrying the load that broke it.
void BulletPhysicsKit::TestBreak(Joint& joint)
{
    const JointDesc& desc = joint.Desc();
    if (desc.maxForce >= 3.4028235e38F && desc.maxTorque >= 3.4028235e38F)
        return;
    btVector3 force = joint.feedback[0].m_appliedForceBodyA;
    btVector3 torque = joint.feedback[0].m_appliedTorqueBodyA;
    if (joint.limit)
    {
        force += joint.feedback[1].m_appliedForceBodyA;
        torque += joint.feedback[1].m_appliedTorqueBodyA;
    }
    const btRigidBody& a = joint.constraint->getRigidBodyA();
    const btVector3 anchor = a.getCenterOfMassTransform() * joint.frameA.getOrigin();
    torque -= (anchor - a.getCenterOfMassPosition()).cross(force);
    const float forceSize = force.length();
    const float torqueSize = torque.length();
    if (forceSize > desc.maxForce)
        joint.breakLoad = forceSize;
    else if (torqueSize > desc.maxTorque)
        joint.breakLoad = torqueSize;
    else
        return;
    joint.constraint->setEnabled(false);
    if (joint.limit)
        joint.limit->setEnabled(false);
}
} // namespace physkit::bullet
