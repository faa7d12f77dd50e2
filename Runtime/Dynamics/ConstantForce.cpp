#include "Runtime/Dynamics/ConstantForce.h"

#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"

NERIN_IMPLEMENT_CLASS(ConstantForce, nullptr, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(ConstantForce)
INSTANTIATE_TEMPLATE_TRANSFER(ConstantForce)

ConstantForce::ConstantForce(MemLabelId label, ObjectCreationMode mode) : Super(label, mode), m_FixedUpdateNode(this) {}

ConstantForce::~ConstantForce() { m_FixedUpdateNode.RemoveFromList(); }

void ConstantForce::Reset()
{
    Super::Reset();
    m_Force = m_RelativeForce = m_Torque = m_RelativeTorque = Vector3f(0.0F, 0.0F, 0.0F);
}

void ConstantForce::FixedUpdate()
{
    Rigidbody* body = GetGameObjectPtr() != nullptr ? GetGameObject().QueryComponent<Rigidbody>() : nullptr;
    if (body == nullptr)
    {
        ErrorStringObject("ConstantForce requires a Rigidbody component, but non is present.", this);
        return;
    }
    body->AddForce(m_Force, 0);
    body->AddRelativeForce(m_RelativeForce, 0);
    body->AddTorque(m_Torque, 0);
    body->AddRelativeTorque(m_RelativeTorque, 0);
}

void ConstantForce::AddToManager() { GetFixedBehaviourManager().AddBehaviour(m_FixedUpdateNode, 0); }

void ConstantForce::RemoveFromManager() { GetFixedBehaviourManager().RemoveBehaviour(m_FixedUpdateNode); }
