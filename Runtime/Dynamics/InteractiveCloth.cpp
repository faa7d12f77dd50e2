#include "Runtime/Dynamics/InteractiveCloth.h"

#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

NERIN_IMPLEMENT_CLASS_IN_NAMESPACE(Nerin, InteractiveCloth, nullptr, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(Nerin::InteractiveCloth)
INSTANTIATE_TEMPLATE_TRANSFER(Nerin::InteractiveCloth)

using namespace physkit;

namespace Nerin
{
namespace
{
    uint32_t AttachmentFlags(bool twoWay, bool tearable)
    {
        return (twoWay ? kClothAttachmentTwoWay : 0U) | (tearable ? kClothAttachmentTearable : 0U);
    }
} // namespace

InteractiveCloth::InteractiveCloth(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}

InteractiveCloth::~InteractiveCloth() {}

void InteractiveCloth::ResetParameters()
{
    m_Friction = 0.5F;
    m_Density = 1.0F;
    m_Pressure = 0.0F;
    m_CollisionResponse = 0.0F;
    m_TearFactor = 0.0F;
    m_AttachmentTearFactor = 0.5F;
    m_AttachmentResponse = 0.2F;
}

void InteractiveCloth::Reset()
{
    Super::Reset();
    ResetParameters();
}

void InteractiveCloth::Create()
{
    Cleanup();
    m_LastMesh = m_Mesh.GetInstanceID();
    PhysicsKit* kit = GetDynamicsSDK();
    if (kit == nullptr || m_Mesh.GetInstanceID() == 0)
        return;
    m_IsTeared = false;
    if (!SetupMeshData(true, false, m_TearFactor > 0.0F ? 2.0F : 1.0F))
        return;
    ClothDesc desc;
    SetupClothDesc(desc, true);
    desc.density = m_Density;
    desc.friction = m_Friction;
    desc.pressure = m_Pressure;
    desc.collisionResponseCoefficient = m_CollisionResponse;
    desc.attachmentResponseCoefficient = m_AttachmentResponse;
    desc.attachmentTearFactor = m_AttachmentTearFactor + 1.0F;
    if (m_TearFactor > 0.0F)
        desc.tearFactor = m_TearFactor + 1.0F;
    if (m_Pressure > 0.0F)
        desc.flags |= kClothPressure;
    if (m_CollisionResponse > 0.0F)
        desc.flags |= kClothCollisionTwoWay;
    if (m_TearFactor > 0.0F)
        desc.flags |= kClothTearable;
    m_ClothScene = GetDynamicsScene();
    m_Cloth = kit->CreateCloth(m_ClothScene, desc);
    if (!m_Cloth)
    {
        kit->ReleaseClothMesh(desc.mesh);
        return;
    }
    for (const ClothAttachment& attachment : m_AttachedColliders)
    {
        Collider* collider = attachment.m_Collider;
        if (collider == nullptr)
            continue;
        const ShapeHandle shape = collider->CreateShapeIfNeeded();
        if (!shape)
            continue;
        kit->AttachClothToShape(m_Cloth, shape, AttachmentFlags(attachment.m_TwoWayInteraction, attachment.m_Tearable));
        MarkChanged();
    }
}

void InteractiveCloth::CheckTearing()
{
    if (m_Cloth && m_NumVerticesFromKit > m_NumVertices)
    {
        m_IsTeared = true;
        SetKitFlag(kClothPressure, false);
    }
}

void InteractiveCloth::FixedUpdate()
{
    Super::FixedUpdate();
    CheckTearing();
}

void InteractiveCloth::ProcessMeshForRenderer()
{
    CheckTearing();
    Super::ProcessMeshForRenderer();
}

void InteractiveCloth::PauseSimulation()
{
    Super::PauseSimulation();
    SetKitFlag(kClothStatic, true);
    SetKitFlag(kClothDisableCollision, true);
}

void InteractiveCloth::ResumeSimulation()
{
    Super::ResumeSimulation();
    SetKitFlag(kClothStatic, false);
    SetKitFlag(kClothDisableCollision, false);
}

void InteractiveCloth::SetMesh(PPtr<Mesh> mesh)
{
    if (mesh.GetInstanceID() == m_LastMesh)
        return;
    m_Mesh = mesh;
    Create();
}

void InteractiveCloth::SetFriction(float value)
{
    value = CheckUnitRange(value);
    if (value != m_Friction)
    {
        m_Friction = value;
        MarkChanged();
    }
    if (PhysicsKit* kit = GetDynamicsSDK(); kit && m_Cloth)
        kit->SetClothFriction(m_Cloth, value);
}

void InteractiveCloth::SetDensity(float value)
{
    value = CheckPositive(value);
    if (value != m_Density)
    {
        m_Density = value;
        MarkChanged();
    }
    if (PhysicsKit* kit = GetDynamicsSDK(); kit && m_Cloth && kit->GetClothDensity(m_Cloth) != value)
        Create();
}

void InteractiveCloth::SetPressure(float value)
{
    value = CheckNonNegative(value);
    if (value != m_Pressure)
    {
        m_Pressure = value;
        MarkChanged();
    }
    PhysicsKit* kit = GetDynamicsSDK();
    if (kit == nullptr || !m_Cloth)
        return;
    if (value > 0.0F && !m_IsTeared)
    {
        kit->SetClothPressure(m_Cloth, value);
        SetKitFlag(kClothPressure, true);
    }
    else
        SetKitFlag(kClothPressure, false);
}

void InteractiveCloth::SetCollisionResponse(float value)
{
    value = CheckNonNegative(value);
    if (value != m_CollisionResponse)
    {
        m_CollisionResponse = value;
        MarkChanged();
    }
    PhysicsKit* kit = GetDynamicsSDK();
    if (kit == nullptr || !m_Cloth)
        return;
    if (value > 0.0F)
    {
        kit->SetClothCollisionResponseCoefficient(m_Cloth, value);
        SetKitFlag(kClothCollisionTwoWay, true);
    }
    else
        SetKitFlag(kClothCollisionTwoWay, false);
}

void InteractiveCloth::SetTearFactor(float value)
{
    value = CheckNonNegative(value);
    if (value != m_TearFactor)
    {
        m_TearFactor = value;
        MarkChanged();
    }
    PhysicsKit* kit = GetDynamicsSDK();
    if (kit == nullptr || !m_Cloth)
        return;
    const bool tearable = (kit->GetClothFlags(m_Cloth) & kClothTearable) != 0;
    if ((value > 0.0F) != tearable)
        Create();
    else if (value > 0.0F)
        kit->SetClothTearFactor(m_Cloth, value + 1.0F);
}

void InteractiveCloth::SetAttachmentTearFactor(float value)
{
    value = CheckNonNegative(value);
    if (value != m_AttachmentTearFactor)
    {
        m_AttachmentTearFactor = value;
        MarkChanged();
    }
    if (PhysicsKit* kit = GetDynamicsSDK(); kit && m_Cloth && value > 0.0F)
        kit->SetClothAttachmentTearFactor(m_Cloth, value + 1.0F);
}

void InteractiveCloth::SetAttachmentResponse(float value)
{
    value = CheckUnitRange(value);
    if (value != m_AttachmentResponse)
    {
        m_AttachmentResponse = value;
        MarkChanged();
    }
    if (PhysicsKit* kit = GetDynamicsSDK(); kit && m_Cloth)
        kit->SetClothAttachmentResponseCoefficient(m_Cloth, value);
}

void InteractiveCloth::AddForceAtPosition(const Vector3f& force, const Vector3f& position, float radius, int mode)
{
    PhysicsKit* kit = GetDynamicsSDK();
    if (kit == nullptr || !m_Cloth)
        return;
    if (!m_IsSuspended)
        kit->WakeUpCloth(m_Cloth, kDefaultWakeCounter);
    kit->AddClothDirectedForceAtPos(m_Cloth, position, force, radius, mode);
}

void InteractiveCloth::AttachToCollider(Collider* collider, bool tearable, bool twoWayInteraction)
{
    PhysicsKit* kit = GetDynamicsSDK();
    if (kit == nullptr || !m_Cloth || collider == nullptr)
        return;
    const ShapeHandle shape = collider->CreateShapeIfNeeded();
    if (!shape)
        return;
    kit->AttachClothToShape(m_Cloth, shape, AttachmentFlags(twoWayInteraction, tearable));
    MarkChanged();
}

void InteractiveCloth::DetachFromCollider(Collider* collider)
{
    PhysicsKit* kit = GetDynamicsSDK();
    if (kit == nullptr || !m_Cloth || collider == nullptr || !collider->IsActive())
        return;
    kit->DetachClothFromShape(m_Cloth, collider->GetShape());
    MarkChanged();
}

void InteractiveCloth::AwakeFromLoad(AwakeFromLoadMode mode)
{
    if (m_Cloth)
    {
        if (m_Mesh.GetInstanceID() != m_LastMesh)
            Create();
        SetFriction(m_Friction);
        SetPressure(m_Pressure);
        SetCollisionResponse(m_CollisionResponse);
        SetAttachmentTearFactor(m_AttachmentTearFactor);
        SetAttachmentResponse(m_AttachmentResponse);
        SetTearFactor(m_TearFactor);
        SetDensity(m_Density);
    }
    Super::AwakeFromLoad(mode);
}
} // namespace Nerin
