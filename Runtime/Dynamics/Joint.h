#pragma once
// Joint (class 57, abstract): ties the Rigidbody of its game object to a connected body, or to the world
// when there is none, through one kit joint. It keeps what every kind shares (connected body, anchor and
// axis in the game object's local space, break force and torque) and computes the joint frames of both
// bodies; each kind builds its kit description in Create. A live kit joint keeps its frames while its
// bodies stay; a new body on either side, or a broken or unbound kit joint, gets fresh frames.
//
// Joints react to no engine message: moving a body or changing the connected body's activity leaves the
// kit joint as it is until the next Create. A break reaches the physics manager through the kit's report;
// the manager sends "OnJointBreak" and destroys the component after the step. Without physics nothing is
// built and the setters only store. Main thread only.

#include <cstdint>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/PhysicsKit/PhysicsKit.h"
#include "Runtime/Utilities/SerializationMetaFlags.h"

class Rigidbody;

namespace Nerin
{
// Degrees to the kit's radians and back, in single precision as the files' values always were.
inline float JointDegreesToRadians(float degrees) { return degrees / 360.0F * 2.0F * 3.1415927F; }
inline float JointRadiansToDegrees(float radians) { return radians * 0.5F / 3.1415927F * 360.0F; }
// The kit's "never": +infinity becomes the largest float.
float ToNovodexInfinity(float value);

class Joint : public Nerin::Component
{
    NERIN_DECLARE_OBJECT(Joint, Nerin::Component)
    DECLARE_OBJECT_SERIALIZE(Joint)
public:
    Joint(MemLabelId label, ObjectCreationMode mode);
    ~Joint() override;

    // The frame parts SetupAxes computes.
    enum SetupMask
    {
        kSetupAxis = 1,
        kSetupAnchor = 2,
    };

    virtual void SetAxis(const Vector3f& axis) = 0;
    virtual void SetAnchor(const Vector3f& anchor) = 0;
    // World-space joint point, primary direction and normal.
    virtual void CalculateGlobalHingeSpace(Vector3f& anchor, Vector3f& axis, Vector3f& normal) const;
    // Builds the kind's kit description and creates or updates the kit joint.
    virtual void Create() = 0;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void Reset() override;
    void Deactivate(DeactivateOperation operation) override;

    const Vector3f& GetAnchor() const { return m_Anchor; }
    const Vector3f& GetAxis() const { return m_Axis; }
    float GetBreakForce() const { return m_BreakForce; }
    float GetBreakTorque() const { return m_BreakTorque; }
    void SetBreakForce(float force);
    void SetBreakTorque(float torque);
    // Creates the joint again, also for the body it already has, when the game object is active.
    void SetConnectedBody(PPtr<Rigidbody> body);
    PPtr<Rigidbody> GetConnectedBodyPPtr() const { return m_ConnectedBody; }
    // The connected body, null when none or when the reference does not resolve.
    Rigidbody* GetConnectedBody() const;

    physkit::JointHandle GetKitJoint() const { return m_Joint; }
    // The physics manager's break report: the kit releases the broken joint itself.
    void ClearKitJointAfterBreak() { m_Joint = physkit::JointHandle{}; }
    // Releases the kit joint, if any.
    void Cleanup();

    // Fills the frames of `desc` selected by `mask` (SetupMask); side 0 is this component's body.
    void SetupAxes(physkit::JointDesc& desc, int mask);
    // Actors, break limits and user data of `desc`, fresh frames when needed; releases a kit joint
    // whose bodies changed. With `swapBodies` this component's body is actor 1.
    void FinalizeCreateImpl(physkit::JointDesc& desc, bool swapBodies);

protected:
    template<class TransferFunction> void JointTransferPre(TransferFunction& transfer);
    template<class TransferFunction> void JointTransferPreNoAxis(TransferFunction& transfer);
    template<class TransferFunction> void JointTransferPost(TransferFunction& transfer);
    bool IsGameObjectActive() const;
    // A simulating kit joint read back into `desc`: a live joint keeps its frames.
    void ReadLiveJoint(physkit::JointDesc& desc) const;
    // The active scene's kit joint from `desc` when none is live, else `desc` loaded into it.
    void CreateOrLoad(const physkit::JointDesc& desc);
    // Reads the live joint into `desc`, lets `change` edit it and writes it back; nothing without one.
    template<class Change> void ChangeLiveJoint(physkit::JointDesc& desc, Change change);
    // The anchor and axis setter pattern: store, then refresh the live joint's frames of `mask`.
    void UpdateFrames(physkit::JointDesc& desc, int mask);
    static physkit::PhysicsKit* Kit();

    physkit::JointHandle m_Joint;
    Vector3f m_Anchor = Vector3f(0.0F, 0.0F, 0.0F);
    Vector3f m_Axis = Vector3f(1.0F, 0.0F, 0.0F);
    bool m_AxesInitialized = false;
    float m_BreakForce;
    float m_BreakTorque;
    PPtr<Rigidbody> m_ConnectedBody;
};

template<class Change>
void Joint::ChangeLiveJoint(physkit::JointDesc& desc, Change change)
{
    physkit::PhysicsKit* kit = Kit();
    if (kit == nullptr || !m_Joint || !kit->SaveJointToDesc(m_Joint, desc))
        return;
    change(desc);
    kit->LoadJointFromDesc(m_Joint, desc);
}

template<class TransferFunction>
void Joint::JointTransferPreNoAxis(TransferFunction& transfer)
{
    Nerin::Component::Transfer(transfer);
    transfer.Transfer(m_ConnectedBody, "m_ConnectedBody", (TransferMetaFlags)2048);
    transfer.Transfer(m_Anchor, "m_Anchor", (TransferMetaFlags)2048);
}

template<class TransferFunction>
void Joint::JointTransferPre(TransferFunction& transfer)
{
    JointTransferPreNoAxis(transfer);
    transfer.Transfer(m_Axis, "m_Axis", (TransferMetaFlags)2048);
}

template<class TransferFunction>
void Joint::JointTransferPost(TransferFunction& transfer)
{
    transfer.Transfer(m_BreakForce, "m_BreakForce");
    transfer.Transfer(m_BreakTorque, "m_BreakTorque");
}

template<class TransferFunction>
void Joint::Transfer(TransferFunction& transfer)
{
    JointTransferPre(transfer);
    JointTransferPost(transfer);
}
} // namespace Nerin

void RegisterClass_Joint();
