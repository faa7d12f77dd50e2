#pragma once
// Nerin::InteractiveCloth (class 160): cloth in the main scene, in world space, colliding with the
// colliders there, hanging from colliders it is attached to (optionally pulling their bodies), holding an
// inner pressure and taking forces from scripts. The kit does not tear cloth: the tear factors are stored
// and handed on, and m_IsTeared stays false unless the kit reports new vertices. A cloth renderer on the
// same game object draws it. Main thread.

#include <cstdint>
#include <vector>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Dynamics/Cloth.h"
#include "Runtime/Serialize/SerializeUtility.h"

class Collider;

namespace Nerin
{
// A collider the cloth is attached to when it is created.
struct ClothAttachment
{
    PPtr<Collider> m_Collider;
    bool m_TwoWayInteraction = false;
    bool m_Tearable = false;

    DECLARE_SERIALIZE(ClothAttachment)
};

template<class TransferFunction>
void ClothAttachment::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Collider, "m_Collider");
    transfer.Transfer(m_TwoWayInteraction, "m_TwoWayInteraction");
    transfer.Transfer(m_Tearable, "m_Tearable");
}

class InteractiveCloth : public Cloth
{
    NERIN_DECLARE_OBJECT(InteractiveCloth, Cloth)
    DECLARE_OBJECT_SERIALIZE(InteractiveCloth)
public:
    InteractiveCloth(MemLabelId label, ObjectCreationMode mode);
    ~InteractiveCloth() override;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;
    void FixedUpdate() override;
    void ProcessMeshForRenderer() override;
    void PauseSimulation() override;
    void ResumeSimulation() override;
    // Rebuilds the kit cloth from m_Mesh in world space, with the attachments of m_AttachedColliders.
    void Create() override;

    void SetMesh(PPtr<Mesh> mesh);
    PPtr<Mesh> GetMesh() const { return m_Mesh; }
    void SetFriction(float value);
    float GetFriction() const { return m_Friction; }
    // Fixed at creation: a different value rebuilds the cloth.
    void SetDensity(float value);
    float GetDensity() const { return m_Density; }
    void SetPressure(float value);
    float GetPressure() const { return m_Pressure; }
    void SetCollisionResponse(float value);
    float GetCollisionResponse() const { return m_CollisionResponse; }
    void SetTearFactor(float value);
    float GetTearFactor() const { return m_TearFactor; }
    void SetAttachmentTearFactor(float value);
    float GetAttachmentTearFactor() const { return m_AttachmentTearFactor; }
    void SetAttachmentResponse(float value);
    float GetAttachmentResponse() const { return m_AttachmentResponse; }
    bool GetIsTeared() const { return m_IsTeared; }

    // On the live cloth only. The force acts on the vertices within `radius` of the position (world
    // space); the mode is the kit's force mode.
    void AddForceAtPosition(const Vector3f& force, const Vector3f& position, float radius, int mode);
    // A null collider or one without a shape is ignored; m_AttachedColliders is not changed.
    void AttachToCollider(Collider* collider, bool tearable, bool twoWayInteraction);
    void DetachFromCollider(Collider* collider);

    std::vector<ClothAttachment> m_AttachedColliders;

private:
    void ResetParameters();
    // Applies the kit's view of tearing: new vertices mean torn, and a torn cloth holds no pressure.
    void CheckTearing();

    float m_Friction = 0.5F;
    float m_Density = 1.0F;
    float m_Pressure = 0.0F;
    float m_CollisionResponse = 0.0F;
    float m_TearFactor = 0.0F;
    float m_AttachmentTearFactor = 0.5F;
    float m_AttachmentResponse = 0.2F;
    bool m_IsTeared = false;
    int m_LastMesh = 0;
};

template<class TransferFunction>
void InteractiveCloth::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Mesh, "m_Mesh");
    transfer.Transfer(m_Friction, "m_Friction");
    transfer.Transfer(m_Density, "m_Density");
    transfer.Transfer(m_Pressure, "m_Pressure");
    transfer.Transfer(m_CollisionResponse, "m_CollisionResponse");
    transfer.Transfer(m_AttachmentTearFactor, "m_AttachmentTearFactor");
    transfer.Transfer(m_AttachmentResponse, "m_AttachmentResponse");
    transfer.Transfer(m_TearFactor, "m_TearFactor");
    transfer.Transfer(m_AttachedColliders, "m_AttachedColliders");
}
} // namespace Nerin

void RegisterClass_InteractiveCloth();
