#pragma once
// ConstantForce (class 75): pushes the Rigidbody of its game object at every fixed step with the same
// forces and torques, in world space and along the body's current axes. It runs from the fixed-update
// behaviour list while enabled and active; without a body it logs an error at every step. Main thread.

#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Math/Vector3.h"

class ConstantForce : public Behaviour
{
    NERIN_DECLARE_OBJECT(ConstantForce, Behaviour)
    DECLARE_OBJECT_SERIALIZE(ConstantForce)
public:
    ConstantForce(MemLabelId label, ObjectCreationMode mode);
    ~ConstantForce() override;

    void Reset() override;
    void FixedUpdate() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    // World-space force and torque, and those along the body's own axes; read and written as they are.
    Vector3f m_Force = Vector3f(0.0F, 0.0F, 0.0F);
    Vector3f m_RelativeForce = Vector3f(0.0F, 0.0F, 0.0F);
    Vector3f m_Torque = Vector3f(0.0F, 0.0F, 0.0F);
    Vector3f m_RelativeTorque = Vector3f(0.0F, 0.0F, 0.0F);

private:
    BehaviourListNode m_FixedUpdateNode;
};

template<class TransferFunction>
void ConstantForce::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Force, "m_Force");
    transfer.Transfer(m_RelativeForce, "m_RelativeForce");
    transfer.Transfer(m_Torque, "m_Torque");
    transfer.Transfer(m_RelativeTorque, "m_RelativeTorque");
}

void RegisterClass_ConstantForce();
