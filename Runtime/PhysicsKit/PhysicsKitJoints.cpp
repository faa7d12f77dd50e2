// Joints: Bullet's six-axis spring constraints for revolute and D6 joints, its cone-twist constraint for
// D6 joints that only turn within limits, constraints of our own for distance joints and a D6's spherical
// linear limit, their breaking and their springs.

#include "Runtime/PhysicsKit/BulletPhysicsKit.h"

#include <algorithm>
#include <cmath>

namespace physkit::bullet
{
namespace
{
    // The thinnest swing cone (radians, about half a degree): a span of 0 holds its swing within it.
    constexpr float kMinConeSpan = 0.01F;

    // A distance joint: rows along the line between the anchors that keep the distance above the minimum
    // and below the maximum; with a spring the rows give way to the spring's force beyond the bounds,
    // applied before each internal step (BulletPhysicsKit::StepJointSprings).
    class DistanceConstraint final : public btTypedConstraint
    {
    public:
        DistanceConstraint(btRigidBody& a, btRigidBody& b, const btVector3& pivotA, const btVector3& pivotB)
            : btTypedConstraint(POINT2POINT_CONSTRAINT_TYPE, a, b), m_PivotA(pivotA), m_PivotB(pivotB)
        {
        }
        float minDistance = 0.0F;
        float maxDistance = 0.0F;
        bool useMin = false;
        bool useMax = false;
        bool soft = false;

        // World anchors, the unit line from A's to B's and the distance.
        void Line(btVector3& pA, btVector3& pB, btVector3& n, float& d) const
        {
            pA = m_rbA.getCenterOfMassTransform() * m_PivotA;
            pB = m_rbB.getCenterOfMassTransform() * m_PivotB;
            n = pB - pA;
            d = n.length();
            n = d > 1e-6F ? n / d : btVector3(0, 1, 0);
        }
        // The distance past the active bound (positive beyond the maximum), false inside both.
        bool Excess(float d, float& excess) const
        {
            if (useMax && d > maxDistance)
                excess = d - maxDistance;
            else if (useMin && d < minDistance)
                excess = d - minDistance;
            else
                return false;
            return true;
        }
        // A row for each bound that can be reached: the maximum, and a minimum above zero.
        int RowCount() const { return soft ? 0 : (useMax ? 1 : 0) + (useMin && minDistance > 0.0F ? 1 : 0); }
        void getInfo1(btConstraintInfo1* info) override
        {
            info->m_numConstraintRows = RowCount();
            info->nub = 6 - info->m_numConstraintRows;
        }
        // Each row only pulls (maximum) or only pushes (minimum). Short of its bound it lets the anchors
        // close the gap within the step and no more, so a fast approach stops at the bound; beyond it
        // it corrects the excess.
        void getInfo2(btConstraintInfo2* info) override
        {
            btVector3 pA, pB, n;
            float d;
            Line(pA, pB, n, d);
            const btVector3 rA = pA - m_rbA.getCenterOfMassPosition();
            const btVector3 rB = pB - m_rbB.getCenterOfMassPosition();
            const btVector3 angularA = rA.cross(n);
            const btVector3 angularB = rB.cross(n);
            int row = 0;
            for (int bound = 0; bound < 2; ++bound)
            {
                const bool isMax = bound == 0;
                if (isMax ? !useMax : !(useMin && minDistance > 0.0F))
                    continue;
                const int s = row * info->rowskip;
                for (int k = 0; k < 3; ++k)
                {
                    info->m_J1linearAxis[s + k] = n[k];
                    info->m_J1angularAxis[s + k] = angularA[k];
                    info->m_J2linearAxis[s + k] = -n[k];
                    info->m_J2angularAxis[s + k] = -angularB[k];
                }
                // The anchors' closing speed along the line is n . (vA - vB); positive error pulls.
                const float excess = d - (isMax ? maxDistance : minDistance);
                const bool violated = isMax ? excess > 0.0F : excess < 0.0F;
                info->m_constraintError[s] = info->fps * (violated ? info->erp : 1.0F) * excess;
                info->m_lowerLimit[s] = isMax ? 0.0F : -SIMD_INFINITY;
                info->m_upperLimit[s] = isMax ? SIMD_INFINITY : 0.0F;
                info->cfm[s] = 0.0F;
                ++row;
            }
        }
        void setParam(int, btScalar, int) override {}
        btScalar getParam(int, int) const override { return 0.0F; }

    private:
        btVector3 m_PivotA;
        btVector3 m_PivotB;
    };

    // A D6 joint's limited linear motions: one row that keeps the offset of B's anchor from A's, within
    // the limited directions of A's frame, inside a sphere of the limit's radius (a disc or a segment for
    // two or one limited directions). Short of the radius the row lets the anchors close the gap within
    // the step and no more, as the distance joint's maximum does.
    class SphereLimitConstraint final : public btTypedConstraint
    {
    public:
        SphereLimitConstraint(btRigidBody& a, btRigidBody& b, const btTransform& frameA, const btTransform& frameB)
            : btTypedConstraint(POINT2POINT_CONSTRAINT_TYPE, a, b), m_FrameA(frameA), m_FrameB(frameB)
        {
        }
        bool limited[3] = {false, false, false};
        float radius = 0.0F;
        float restitution = 0.0F;
        // Zero error reduction: the solver's own.
        float erp = 0.0F;
        float cfm = 0.0F;

        // The anchors, the unit direction of the limited offset in the world and its length.
        void Offset(btVector3& pA, btVector3& pB, btVector3& n, float& d) const
        {
            const btTransform a = m_rbA.getCenterOfMassTransform() * m_FrameA;
            pA = a.getOrigin();
            pB = (m_rbB.getCenterOfMassTransform() * m_FrameB).getOrigin();
            btVector3 local = a.getBasis().transpose() * (pB - pA);
            int first = -1;
            for (int k = 0; k < 3; ++k)
                if (!limited[k])
                    local[k] = 0.0F;
                else if (first < 0)
                    first = k;
            d = local.length();
            n = a.getBasis() * (d > 1e-6F ? local / d : btVector3(first == 0, first == 1, first == 2));
        }
        void getInfo1(btConstraintInfo1* info) override
        {
            info->m_numConstraintRows = 1;
            info->nub = 5;
        }
        void getInfo2(btConstraintInfo2* info) override
        {
            btVector3 pA, pB, n;
            float d;
            Offset(pA, pB, n, d);
            const btVector3 rA = pA - m_rbA.getCenterOfMassPosition();
            const btVector3 rB = pB - m_rbB.getCenterOfMassPosition();
            const btVector3 angularA = rA.cross(n);
            const btVector3 angularB = rB.cross(n);
            for (int k = 0; k < 3; ++k)
            {
                info->m_J1linearAxis[k] = n[k];
                info->m_J1angularAxis[k] = angularA[k];
                info->m_J2linearAxis[k] = -n[k];
                info->m_J2angularAxis[k] = -angularB[k];
            }
            const float excess = d - radius;
            float target = info->fps * excess;
            if (excess > 0.0F)
            {
                // Beyond the sphere: back at the error reduction, or bounced at the restitution.
                const float outward = n.dot(m_rbB.getVelocityInLocalPoint(rB) - m_rbA.getVelocityInLocalPoint(rA));
                target = std::max(info->fps * (erp > 0.0F ? erp : info->erp) * excess, restitution * outward);
            }
            info->m_constraintError[0] = target;
            info->m_lowerLimit[0] = 0.0F;
            info->m_upperLimit[0] = SIMD_INFINITY;
            info->cfm[0] = cfm;
        }
        void setParam(int, btScalar, int) override {}
        btScalar getParam(int, int) const override { return 0.0F; }

    private:
        btTransform m_FrameA;
        btTransform m_FrameB;
    };

    // The approach to a cone's swing limit: Bullet's cone-twist constraint acts once the swing is past
    // the cone, so a fast swing would pass it by what it turns in a step; this row lets the swing close
    // the gap to the cone (of the spans s1 about B's normal and s2 about its third direction, at the
    // direction it swings in) within the step and no more.
    class ConeApproachConstraint final : public btTypedConstraint
    {
    public:
        ConeApproachConstraint(btRigidBody& a, btRigidBody& b, const btTransform& frameA, const btTransform& frameB, float s1, float s2)
            : btTypedConstraint(CONETWIST_CONSTRAINT_TYPE, a, b), m_FrameA(frameA.getBasis()), m_FrameB(frameB.getBasis()), m_S1(s1), m_S2(s2)
        {
        }
        // The world axis the swing turns about and the gap to the cone (radians, negative beyond it);
        // false while the swing is far inside.
        bool Gap(btVector3& axis, float& gap) const
        {
            const btMatrix3x3 b = m_rbB.getCenterOfMassTransform().getBasis() * m_FrameB;
            const btVector3 x = b.transpose() * (m_rbA.getCenterOfMassTransform().getBasis() * m_FrameA).getColumn(0);
            const float swing = std::acos(std::clamp(float(x.x()), -1.0F, 1.0F));
            const float across = std::sqrt(x.y() * x.y() + x.z() * x.z());
            if (swing < 0.5F * std::min(m_S1, m_S2) || across < 1e-6F)
                return false;
            const float y = -x.z() / across, z = x.y() / across;
            float inverse = 0.0F;
            if (std::fabs(y) > 1e-6F)
                inverse += m_S1 > 1e-6F ? (y / m_S1) * (y / m_S1) : SIMD_INFINITY;
            if (std::fabs(z) > 1e-6F)
                inverse += m_S2 > 1e-6F ? (z / m_S2) * (z / m_S2) : SIMD_INFINITY;
            gap = (inverse > 0.0F ? 1.0F / std::sqrt(inverse) : SIMD_PI) - swing;
            axis = b * btVector3(0, y, z);
            return true;
        }
        void getInfo1(btConstraintInfo1* info) override
        {
            btVector3 axis;
            float gap;
            info->m_numConstraintRows = Gap(axis, gap) ? 1 : 0;
            info->nub = 6 - info->m_numConstraintRows;
        }
        void getInfo2(btConstraintInfo2* info) override
        {
            btVector3 axis;
            float gap;
            if (!Gap(axis, gap))
                return;
            for (int k = 0; k < 3; ++k)
            {
                info->m_J1angularAxis[k] = axis[k];
                info->m_J2angularAxis[k] = -axis[k];
            }
            // The swing's speed stays below the gap over the step; beyond the cone Bullet's row turns it back.
            info->m_constraintError[0] = info->fps * std::max(gap, 0.0F);
            info->m_lowerLimit[0] = -SIMD_INFINITY;
            info->m_upperLimit[0] = 0.0F;
            info->cfm[0] = 0.0F;
        }
        void setParam(int, btScalar, int) override {}
        btScalar getParam(int, int) const override { return 0.0F; }

    private:
        btMatrix3x3 m_FrameA;
        btMatrix3x3 m_FrameB;
        float m_S1;
        float m_S2;
    };

    // The approach to a limited hinge's limits, for the same reason: the hinge's speed about its axis
    // stays within what closes the gap to either limit in the step. The angle is the joint's unwrapped
    // one, followed before each step.
    class HingeApproachConstraint final : public btTypedConstraint
    {
    public:
        HingeApproachConstraint(btRigidBody& a, btRigidBody& b, const Joint& joint)
            : btTypedConstraint(D6_SPRING_2_CONSTRAINT_TYPE, a, b), m_Joint(joint)
        {
        }
        void getInfo1(btConstraintInfo1* info) override
        {
            info->m_numConstraintRows = 2;
            info->nub = 4;
        }
        void getInfo2(btConstraintInfo2* info) override
        {
            const auto& c = static_cast<const btGeneric6DofSpring2Constraint&>(*m_Joint.constraint);
            const btVector3 axis = c.getCalculatedTransformA().getBasis().getColumn(0);
            const JointLimitPairDesc& limit = m_Joint.revolute.limit;
            // Bullet's angle is A's turn relative to B: its rate is the axis . (wA - wB).
            const float gaps[2] = {limit.high.value - m_Joint.angle, limit.low.value - m_Joint.angle};
            for (int row = 0; row < 2; ++row)
            {
                const int s = row * info->rowskip;
                for (int k = 0; k < 3; ++k)
                {
                    info->m_J1angularAxis[s + k] = axis[k];
                    info->m_J2angularAxis[s + k] = -axis[k];
                }
                const bool high = row == 0;
                info->m_constraintError[s] = info->fps * (high ? std::max(gaps[0], 0.0F) : std::min(gaps[1], 0.0F));
                info->m_lowerLimit[s] = high ? -SIMD_INFINITY : 0.0F;
                info->m_upperLimit[s] = high ? 0.0F : SIMD_INFINITY;
                info->cfm[s] = 0.0F;
            }
        }
        void setParam(int, btScalar, int) override {}
        btScalar getParam(int, int) const override { return 0.0F; }

    private:
        const Joint& m_Joint;
    };

    // A hinge limit of hardness 0 (the stored limits') or 1 is hard.
    bool IsHard(const JointLimitDesc& limit) { return !(limit.hardness > 0.0F && limit.hardness < 1.0F); }

    // Error reduction and mixing of a soft limit: a spring and damper over the step.
    void Softness(float spring, float damping, float step, float& erp, float& cfm)
    {
        const float h = step > 0.0F ? step : 1.0F / 50.0F;
        const float denominator = h * spring + std::max(damping, 0.0F);
        erp = h * spring / denominator;
        cfm = 1.0F / denominator;
    }
} // namespace

bool BulletPhysicsKit::FiniteVector(const Vector3f& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Actors of a joint in `scene`: a null handle is the world; false for a stale one, one of another
// scene or two equal actors.
bool BulletPhysicsKit::UsableJointActors(uint32_t scene, const JointDesc& desc) const
{
    if (desc.actor[0] == desc.actor[1])
        return false;
    for (int i = 0; i < 2; ++i)
    {
        if (!desc.actor[i])
            continue;
        const Actor* actor = m_Actors.Get(desc.actor[i].value);
        if (actor == nullptr || actor->scene != scene)
            return false;
    }
    for (int i = 0; i < 2; ++i)
        if (!FiniteVector(desc.localAnchor[i]) || !FiniteVector(desc.localAxis[i]) || !FiniteVector(desc.localNormal[i]))
            return false;
    return true;
}

// The joint frame of side i in its actor's space: origin the anchor, columns the axis, the normal
// made orthogonal to it, and their cross product.
btTransform BulletPhysicsKit::JointFrame(const JointDesc& desc, int i)
{
    btVector3 x = ToBt(desc.localAxis[i]);
    x = x.length2() > 1e-12F ? x.normalized() : btVector3(1, 0, 0);
    btVector3 y = ToBt(desc.localNormal[i]);
    y -= x * x.dot(y);
    if (y.length2() < 1e-12F)
    {
        btVector3 z;
        btPlaneSpace1(x, y, z);
    }
    y.normalize();
    const btVector3 z = x.cross(y);
    btMatrix3x3 basis(x.x(), y.x(), z.x(), x.y(), y.y(), z.y(), x.z(), y.z(), z.z());
    return btTransform(basis, ToBt(desc.localAnchor[i]));
}

// The Euler angles (x, then y, then z) of Bullet's six-axis constraint for a rotation.
btVector3 BulletPhysicsKit::EulerXYZ(const Quaternionf& rotation)
{
    btQuaternion q = ToBt(rotation);
    if (q.length2() < 1e-12F)
        return btVector3(0, 0, 0);
    return EulerXYZ(btMatrix3x3(q.normalized()));
}

btVector3 BulletPhysicsKit::EulerXYZ(const btMatrix3x3& m)
{
    const float s = m[0][2];
    if (s >= 1.0F)
        return btVector3(0, SIMD_HALF_PI, std::atan2(m[1][0], m[1][1]));
    if (s <= -1.0F)
        return btVector3(0, -SIMD_HALF_PI, -std::atan2(m[1][0], m[1][1]));
    return btVector3(std::atan2(-m[1][2], m[2][2]), std::asin(s), std::atan2(-m[0][1], m[0][0]));
}

void BulletPhysicsKit::SetAxisRange(btGeneric6DofSpring2Constraint& c, int axis, int motion, float low, float high)
{
    // Bullet leaves an axis free when its lower limit is above the upper.
    if (motion == kD6Locked)
        low = high = 0.0F;
    else if (motion == kD6Free)
        low = 1.0F, high = -1.0F;
    c.setLimit(axis, low, high);
}

void BulletPhysicsKit::SetSoftness(btGeneric6DofSpring2Constraint& c, int axis, float spring, float damping, float step)
{
    if (!(spring > 0.0F))
        return;
    float erp, cfm;
    Softness(spring, damping, step, erp, cfm);
    c.setParam(BT_CONSTRAINT_STOP_ERP, erp, axis);
    c.setParam(BT_CONSTRAINT_STOP_CFM, cfm, axis);
}

void BulletPhysicsKit::SetDrive(btGeneric6DofSpring2Constraint& c, int axis, const JointDriveDesc& drive, float position, float velocity)
{
    if (drive.driveType & kD6DrivePosition)
    {
        c.enableSpring(axis, true);
        c.setStiffness(axis, drive.spring);
        c.setDamping(axis, drive.damping);
        c.setEquilibriumPoint(axis, position);
    }
    if (drive.driveType & kD6DriveVelocity)
    {
        c.enableMotor(axis, true);
        c.setTargetVelocity(axis, velocity);
        c.setMaxMotorForce(axis, drive.forceLimit);
    }
}

void BulletPhysicsKit::ConfigureRevolute(btGeneric6DofSpring2Constraint& c, const RevoluteJointDesc& d, float step)
{
    for (int axis = 0; axis < 5; ++axis)
        SetAxisRange(c, axis == 3 ? 5 : axis, kD6Locked, 0.0F, 0.0F);
    // The hinge turns about the frames' x axis: Bullet's first angle, the one with a full turn. The
    // limits of a limited hinge are placed about its unwrapped angle before each step (UnwrapHinge).
    SetAxisRange(c, 3, kD6Free, 0.0F, 0.0F);
    if (d.flags & kRevoluteMotorEnabled)
    {
        c.enableMotor(3, true);
        c.setTargetVelocity(3, std::clamp(d.motor.velTarget, -1e6F, 1e6F));
        c.setMaxMotorForce(3, d.motor.maxForce);
    }
    if (d.flags & kRevoluteSpringEnabled)
    {
        c.enableSpring(3, true);
        c.setStiffness(3, d.spring.spring, false);
        c.setDamping(3, d.spring.damper, false);
        c.setEquilibriumPoint(3, d.spring.targetValue);
    }
    (void)step;
}

void BulletPhysicsKit::ConfigureD6(btGeneric6DofSpring2Constraint& c, const D6JointDesc& d, float step)
{
    // Limited linear motions are free here: the sphere limit holds them.
    const int linear[3] = {d.xMotion, d.yMotion, d.zMotion};
    for (int axis = 0; axis < 3; ++axis)
    {
        SetAxisRange(c, axis, linear[axis] == kD6Limited ? kD6Free : linear[axis], 0.0F, 0.0F);
        c.setBounce(axis, d.linearLimit.restitution);
        SetSoftness(c, axis, d.linearLimit.spring, d.linearLimit.damping, step);
    }
    JointLimitSoftPairDesc twist = d.twistLimit;
    SetAxisRange(c, 3, d.twistMotion, std::max(twist.low.value, -SIMD_PI), std::min(twist.high.value, SIMD_PI));
    c.setBounce(3, std::max(twist.low.restitution, twist.high.restitution));
    SetSoftness(c, 3, std::max(twist.low.spring, twist.high.spring), std::max(twist.low.damping, twist.high.damping), step);
    // The middle angle of Bullet's order stays inside a quarter turn.
    const float swing1 = std::min(std::fabs(d.swing1Limit.value), SIMD_HALF_PI - 0.01F);
    SetAxisRange(c, 4, d.swing1Motion, -swing1, swing1);
    c.setBounce(4, d.swing1Limit.restitution);
    SetSoftness(c, 4, d.swing1Limit.spring, d.swing1Limit.damping, step);
    const float swing2 = std::min(std::fabs(d.swing2Limit.value), SIMD_PI);
    SetAxisRange(c, 5, d.swing2Motion, -swing2, swing2);
    c.setBounce(5, d.swing2Limit.restitution);
    SetSoftness(c, 5, d.swing2Limit.spring, d.swing2Limit.damping, step);

    const JointDriveDesc* linearDrives[3] = {&d.xDrive, &d.yDrive, &d.zDrive};
    for (int axis = 0; axis < 3; ++axis)
        SetDrive(c, axis, *linearDrives[axis], (&d.drivePosition.x)[axis], (&d.driveLinearVelocity.x)[axis]);
    // The slerp drive is a torque of its own before each step (DriveSlerp).
    if (d.flags & kD6SlerpDrive)
        return;
    const btVector3 target = EulerXYZ(d.driveOrientation);
    const JointDriveDesc* angularDrives[3] = {&d.twistDrive, &d.swingDrive, &d.swingDrive};
    for (int axis = 0; axis < 3; ++axis)
        SetDrive(c, axis + 3, *angularDrives[axis], target[axis], (&d.driveAngularVelocity.x)[axis]);
}

// Locked linear and limited angular motions, with no drive but the slerp drive: a ball joint in a cone.
bool BulletPhysicsKit::IsConeTwist(const D6JointDesc& d)
{
    if (d.xMotion != kD6Locked || d.yMotion != kD6Locked || d.zMotion != kD6Locked)
        return false;
    if (d.swing1Motion != kD6Limited || d.swing2Motion != kD6Limited || d.twistMotion != kD6Limited)
        return false;
    return (d.flags & kD6SlerpDrive) || (d.twistDrive.driveType == 0 && d.swingDrive.driveType == 0);
}

// The cone's spans: Bullet's first about the frame's third direction (swing 2), its second about the
// normal (swing 1); the twist span is half the twist range, whose middle the frame of A is turned to.
void BulletPhysicsKit::ConfigureConeTwist(btConeTwistConstraint& c, const D6JointDesc& d, float step)
{
    const float low = std::max(d.twistLimit.low.value, -SIMD_PI);
    const float high = std::max(std::min(d.twistLimit.high.value, SIMD_PI), low);
    const float swing1 = std::min(std::fabs(d.swing1Limit.value), SIMD_PI);
    const float swing2 = std::min(std::fabs(d.swing2Limit.value), SIMD_PI);
    const float spring = std::max({d.swing1Limit.spring, d.swing2Limit.spring, d.twistLimit.low.spring, d.twistLimit.high.spring});
    const float damping = std::max({d.swing1Limit.damping, d.swing2Limit.damping, d.twistLimit.low.damping, d.twistLimit.high.damping});
    float erp = 0.3F, cfm = 0.0F;
    if (spring > 0.0F)
        Softness(spring, damping, step, erp, cfm);
    // Bullet locks a span below its fix threshold by a path of its own that lets the swing creep; a zero
    // span (a swing the joint holds still) is solved as the thinnest cone the elliptical path takes.
    c.setFixThresh(0.5F * kMinConeSpan);
    c.setLimit(std::max(swing2, kMinConeSpan), std::max(swing1, kMinConeSpan), 0.5F * (high - low), 1.0F, erp, 1.0F);
    if (cfm > 0.0F)
        c.setParam(BT_CONSTRAINT_STOP_CFM, cfm, 3);
}

// The internal step of a scene: the seconds of its substeps.
float BulletPhysicsKit::InternalStep(const Scene& scene, float seconds)
{
    return scene.desc.fixedTimestep ? scene.desc.maxTimestep : seconds;
}

// Removes the joint's constraint from its world.
void BulletPhysicsKit::Unbuild(Joint& joint)
{
    if (!joint.constraint)
        return;
    if (Scene* scene = m_Scenes.Get(joint.scene))
    {
        scene->world->removeConstraint(joint.constraint.get());
        if (joint.limit)
            scene->world->removeConstraint(joint.limit.get());
    }
    joint.constraint.reset();
    joint.limit.reset();
}

// Builds the constraint from the description; an unbound joint whose actors are there again
// simulates. A broken joint stays broken.
void BulletPhysicsKit::Build(Joint& joint)
{
    Unbuild(joint);
    if (joint.state == kJointBroken)
        return;
    Scene* scene = m_Scenes.Get(joint.scene);
    const JointDesc& desc = joint.Desc();
    Actor* actors[2] = {m_Actors.Get(desc.actor[0].value), m_Actors.Get(desc.actor[1].value)};
    for (int i = 0; i < 2; ++i)
        if (scene == nullptr || (desc.actor[i] && actors[i] == nullptr))
        {
            joint.state = kJointUnbound;
            return;
        }
    joint.state = kJointSimulating;
    btRigidBody& bodyA = actors[0] ? *actors[0]->body : btTypedConstraint::getFixedBody();
    btRigidBody& bodyB = actors[1] ? *actors[1]->body : btTypedConstraint::getFixedBody();
    btTransform frameA = JointFrame(desc, 0);
    btTransform frameB = JointFrame(desc, 1);
    if (actors[0])
        frameA = actors[0]->massLocal.inverse() * frameA;
    if (actors[1])
        frameB = actors[1]->massLocal.inverse() * frameB;
    const float step = InternalStep(*scene, scene->desc.maxTimestep);
    if (joint.type == JointType::Distance)
    {
        auto c = std::make_unique<DistanceConstraint>(bodyA, bodyB, frameA.getOrigin(), frameB.getOrigin());
        const DistanceJointDesc& d = joint.distance;
        c->minDistance = d.minDistance;
        c->maxDistance = d.maxDistance;
        c->useMin = (d.flags & kDistanceMinEnabled) != 0;
        c->useMax = (d.flags & kDistanceMaxEnabled) != 0;
        c->soft = (d.flags & kDistanceSpringEnabled) && (d.spring.spring > 0.0F || d.spring.damper > 0.0F);
        joint.constraint = std::move(c);
    }
    else if (joint.type == JointType::D6 && IsConeTwist(joint.d6))
    {
        // Bullet measures the cone in B's frame and A's twist relative to it: A's frame is turned back by
        // the twist range's middle about the twist axis, which leaves the cone where it is.
        const JointLimitSoftPairDesc& twist = joint.d6.twistLimit;
        const float low = std::max(twist.low.value, -SIMD_PI);
        const float middle = 0.5F * (low + std::max(std::min(twist.high.value, SIMD_PI), low));
        const btTransform turned = frameA * btTransform(btQuaternion(btVector3(1, 0, 0), -middle));
        auto c = std::make_unique<btConeTwistConstraint>(bodyA, bodyB, turned, frameB);
        ConfigureConeTwist(*c, joint.d6, step);
        joint.constraint = std::move(c);
    }
    else
    {
        auto c = std::make_unique<btGeneric6DofSpring2Constraint>(bodyA, bodyB, frameA, frameB, RO_XYZ);
        if (joint.type == JointType::Revolute)
            ConfigureRevolute(*c, joint.revolute, step);
        else
            ConfigureD6(*c, joint.d6, step);
        joint.constraint = std::move(c);
    }
    joint.frameA = frameA;
    joint.frameB = frameB;
    joint.coneTwist = joint.constraint->getConstraintType() == CONETWIST_CONSTRAINT_TYPE;
    joint.breakLoad = 0.0F;
    if (joint.coneTwist)
        joint.limit = std::make_unique<ConeApproachConstraint>(bodyA, bodyB, frameA, frameB, std::min(std::fabs(joint.d6.swing1Limit.value), SIMD_PI),
                                                               std::min(std::fabs(joint.d6.swing2Limit.value), SIMD_PI));
    else if (joint.type == JointType::Revolute && (joint.revolute.flags & kRevoluteLimitEnabled) && IsHard(joint.revolute.limit.low) &&
             IsHard(joint.revolute.limit.high))
        joint.limit = std::make_unique<HingeApproachConstraint>(bodyA, bodyB, joint);
    else if (joint.type == JointType::D6)
    {
        const D6JointDesc& d = joint.d6;
        const int linear[3] = {d.xMotion, d.yMotion, d.zMotion};
        if (linear[0] == kD6Limited || linear[1] == kD6Limited || linear[2] == kD6Limited)
        {
            auto limit = std::make_unique<SphereLimitConstraint>(bodyA, bodyB, frameA, frameB);
            for (int k = 0; k < 3; ++k)
                limit->limited[k] = linear[k] == kD6Limited;
            limit->radius = std::max(d.linearLimit.value, 0.0F);
            limit->restitution = std::clamp(d.linearLimit.restitution, 0.0F, 1.0F);
            if (d.linearLimit.spring > 0.0F)
                Softness(d.linearLimit.spring, d.linearLimit.damping, step, limit->erp, limit->cfm);
            joint.limit = std::move(limit);
        }
    }
    btTypedConstraint* parts[2] = {joint.constraint.get(), joint.limit.get()};
    for (int i = 0; i < 2; ++i)
        if (parts[i])
        {
            parts[i]->setUserConstraintId(int(joint.handle));
            parts[i]->enableFeedback(true);
            parts[i]->setJointFeedback(&joint.feedback[i]);
            parts[i]->setBreakingImpulseThreshold(SIMD_INFINITY);
            scene->world->addConstraint(parts[i], true);
        }
    if (joint.type == JointType::Revolute && (joint.revolute.flags & kRevoluteLimitEnabled))
    {
        // The unwrapped angle carries over to the nearest turn of the angle the new frames measure.
        auto* c = static_cast<btGeneric6DofSpring2Constraint*>(joint.constraint.get());
        c->calculateTransforms();
        if (!joint.unwrapped)
            joint.angle = c->getAngle(0);
        joint.unwrapped = true;
        joint.turn = 0.0F;
        UnwrapHinge(joint, step);
    }
    else
        joint.unwrapped = false;
    for (Actor* actor : actors)
        if (actor && actor->dynamic)
            actor->body->activate(true);
}

Joint* BulletPhysicsKit::JointOf(JointHandle handle) const { return m_Joints.Get(handle.value); }

JointHandle BulletPhysicsKit::CreateJoint(SceneHandle sceneHandle, const JointDesc& desc)
{
    KitLock lock(m_Lock);
    Scene* scene = m_Scenes.Get(sceneHandle.value);
    if (scene == nullptr || !UsableJointActors(sceneHandle.value, desc))
        return JointHandle{};
    auto joint = std::make_unique<Joint>();
    joint->scene = sceneHandle.value;
    joint->type = desc.type;
    switch (desc.type)
    {
        case JointType::Revolute: joint->revolute = static_cast<const RevoluteJointDesc&>(desc); break;
        case JointType::Distance: joint->distance = static_cast<const DistanceJointDesc&>(desc); break;
        case JointType::D6: joint->d6 = static_cast<const D6JointDesc&>(desc); break;
        default: return JointHandle{};
    }
    Joint* raw = joint.get();
    const uint32_t handle = m_Joints.Add(std::move(joint));
    if (handle == 0)
        return JointHandle{};
    raw->handle = handle;
    scene->joints.push_back(handle);
    Build(*raw);
    return JointHandle{handle};
}

void BulletPhysicsKit::ReleaseJoint(JointHandle handle)
{
    KitLock lock(m_Lock);
    Joint* joint = JointOf(handle);
    if (joint == nullptr)
        return;
    Unbuild(*joint);
    if (Scene* scene = m_Scenes.Get(joint->scene))
        scene->joints.erase(std::remove(scene->joints.begin(), scene->joints.end(), handle.value), scene->joints.end());
    m_Joints.Remove(handle.value);
}

int BulletPhysicsKit::GetJointState(JointHandle handle) const
{
    KitLock lock(m_Lock);
    const Joint* joint = JointOf(handle);
    return joint ? joint->state : kJointUnbound;
}

bool BulletPhysicsKit::SaveJointToDesc(JointHandle handle, JointDesc& desc) const
{
    KitLock lock(m_Lock);
    const Joint* joint = JointOf(handle);
    if (joint == nullptr || joint->type != desc.type)
        return false;
    switch (joint->type)
    {
        case JointType::Revolute: static_cast<RevoluteJointDesc&>(desc) = joint->revolute; break;
        case JointType::Distance: static_cast<DistanceJointDesc&>(desc) = joint->distance; break;
        case JointType::D6: static_cast<D6JointDesc&>(desc) = joint->d6; break;
    }
    return true;
}

void BulletPhysicsKit::LoadJointFromDesc(JointHandle handle, const JointDesc& desc)
{
    KitLock lock(m_Lock);
    Joint* joint = JointOf(handle);
    if (joint == nullptr || joint->type != desc.type || !UsableJointActors(joint->scene, desc))
        return;
    switch (joint->type)
    {
        case JointType::Revolute: joint->revolute = static_cast<const RevoluteJointDesc&>(desc); break;
        case JointType::Distance: joint->distance = static_cast<const DistanceJointDesc&>(desc); break;
        case JointType::D6: joint->d6 = static_cast<const D6JointDesc&>(desc); break;
    }
    Build(*joint);
}

void BulletPhysicsKit::SetJointBreakable(JointHandle handle, float maxForce, float maxTorque)
{
    KitLock lock(m_Lock);
    if (Joint* joint = JointOf(handle))
    {
        joint->Desc().maxForce = maxForce;
        joint->Desc().maxTorque = maxTorque;
    }
}

uint32_t BulletPhysicsKit::GetJointFlags(JointHandle handle) const
{
    KitLock lock(m_Lock);
    const Joint* joint = JointOf(handle);
    if (joint == nullptr)
        return 0;
    return joint->type == JointType::Revolute ? joint->revolute.flags : joint->type == JointType::Distance ? joint->distance.flags : joint->d6.flags;
}

void BulletPhysicsKit::SetJointFlags(JointHandle handle, uint32_t flags)
{
    KitLock lock(m_Lock);
    Joint* joint = JointOf(handle);
    if (joint == nullptr)
        return;
    (joint->type == JointType::Revolute ? joint->revolute.flags : joint->type == JointType::Distance ? joint->distance.flags : joint->d6.flags) = flags;
    Build(*joint);
}

void BulletPhysicsKit::SetRevoluteLimits(JointHandle handle, const JointLimitPairDesc& limits)
{
    ChangeRevolute(handle, [&](RevoluteJointDesc& d) { d.limit = limits; });
}

void BulletPhysicsKit::SetRevoluteMotor(JointHandle handle, const JointMotorDesc& motor)
{
    ChangeRevolute(handle, [&](RevoluteJointDesc& d) { d.motor = motor; });
}

void BulletPhysicsKit::SetRevoluteSpring(JointHandle handle, const SpringDesc& spring)
{
    ChangeRevolute(handle, [&](RevoluteJointDesc& d) { d.spring = spring; });
}

float BulletPhysicsKit::GetRevoluteAngle(JointHandle handle) const
{
    KitLock lock(m_Lock);
    const Joint* joint = JointOf(handle);
    if (joint == nullptr || joint->type != JointType::Revolute || !joint->constraint)
        return 0.0F;
    auto* c = static_cast<btGeneric6DofSpring2Constraint*>(joint->constraint.get());
    c->calculateTransforms();
    if (!joint->unwrapped)
        return c->getAngle(0);
    return joint->angle + WrapAngle(c->getAngle(0) + joint->turn - joint->angle);
}

float BulletPhysicsKit::GetRevoluteVelocity(JointHandle handle) const
{
    KitLock lock(m_Lock);
    const Joint* joint = JointOf(handle);
    if (joint == nullptr || joint->type != JointType::Revolute || !joint->constraint)
        return 0.0F;
    auto* c = static_cast<btGeneric6DofSpring2Constraint*>(joint->constraint.get());
    c->calculateTransforms();
    const btVector3 axis = c->getCalculatedTransformA().getBasis().getColumn(0);
    return (c->getRigidBodyA().getAngularVelocity() - c->getRigidBodyB().getAngularVelocity()).dot(axis);
}

void BulletPhysicsKit::SetDrivePosition(JointHandle handle, const Vector3f& position)
{
    ChangeD6(handle, [&](D6JointDesc& d) { d.drivePosition = position; });
}

void BulletPhysicsKit::SetDriveOrientation(JointHandle handle, const Quaternionf& orientation)
{
    ChangeD6(handle, [&](D6JointDesc& d) { d.driveOrientation = orientation; });
}

void BulletPhysicsKit::SetDriveLinearVelocity(JointHandle handle, const Vector3f& velocity)
{
    ChangeD6(handle, [&](D6JointDesc& d) { d.driveLinearVelocity = velocity; });
}

void BulletPhysicsKit::SetDriveAngularVelocity(JointHandle handle, const Vector3f& velocity)
{
    ChangeD6(handle, [&](D6JointDesc& d) { d.driveAngularVelocity = velocity; });
}

// Joints whose actor goes stop acting: unbound until a description names live actors again.
void BulletPhysicsKit::UnbindJointsOf(Scene& scene, uint32_t actor)
{
    for (uint32_t j : scene.joints)
        if (Joint* joint = m_Joints.Get(j); joint && (joint->Desc().actor[0].value == actor || joint->Desc().actor[1].value == actor))
        {
            Unbuild(*joint);
            if (joint->state == kJointSimulating)
                joint->state = kJointUnbound;
        }
}

// The actor's mass frame moved: its joints' frames follow.
void BulletPhysicsKit::RebuildJointsOf(const Actor& actor)
{
    if (Scene* scene = m_Scenes.Get(actor.scene))
        for (uint32_t j : scene->joints)
            if (Joint* joint = m_Joints.Get(j); joint && joint->constraint &&
                                                (joint->Desc().actor[0].value == actor.handle || joint->Desc().actor[1].value == actor.handle))
                Build(*joint);
}

// Before each internal step: the distance joints' springs pull (or push) their anchors back
// within the bounds.
void BulletPhysicsKit::StepJointSprings(Scene& scene, float seconds)
{
    for (uint32_t j : scene.joints)
    {
        Joint* joint = m_Joints.Get(j);
        if (joint == nullptr || joint->type != JointType::Distance || !joint->constraint || !joint->constraint->isEnabled())
            continue;
        auto* c = static_cast<DistanceConstraint*>(joint->constraint.get());
        if (!c->soft)
            continue;
        btVector3 pA, pB, n;
        float d, excess;
        c->Line(pA, pB, n, d);
        if (!c->Excess(d, excess))
            continue;
        btRigidBody& a = c->getRigidBodyA();
        btRigidBody& b = c->getRigidBodyB();
        const btVector3 rA = pA - a.getCenterOfMassPosition();
        const btVector3 rB = pB - b.getCenterOfMassPosition();
        const float speed = n.dot(b.getVelocityInLocalPoint(rB) - a.getVelocityInLocalPoint(rA));
        const SpringDesc& spring = joint->distance.spring;
        const btVector3 impulse = n * ((spring.spring * excess + spring.damper * speed) * seconds);
        if (!a.isStaticOrKinematicObject())
        {
            a.activate(true);
            a.applyImpulse(impulse, rA);
        }
        if (!b.isStaticOrKinematicObject())
        {
            b.activate(true);
            b.applyImpulse(-impulse, rB);
        }
    }
}

// Joints disabled in the step (TestBreak) are broken: each is among the step's events with the force
// or torque that broke it, and stays until released.
void BulletPhysicsKit::ReportJointBreaks(Scene& scene, float seconds)
{
    (void)seconds;
    scene.jointBreakEvents.clear();
    for (uint32_t j : scene.joints)
    {
        Joint* joint = m_Joints.Get(j);
        if (joint == nullptr || !joint->constraint || joint->constraint->isEnabled() || joint->state != kJointSimulating)
            continue;
        joint->state = kJointBroken;
        JointBreak& event = scene.jointBreakEvents.emplace_back();
        event.joint = JointHandle{j};
        event.userData = joint->Desc().userData;
        event.breakForce = joint->breakLoad;
        Unbuild(*joint);
    }
}
} // namespace physkit::bullet
