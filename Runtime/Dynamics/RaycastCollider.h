#pragma once
// RaycastCollider (class 140): touches the world along a segment from m_Center down the Transform's
// local Y axis for m_Length, as a very thin swept capsule. It adds no mass to a body, and it does not
// re-attach when reparented (it stays on its body's actor until rebuilt).

#include "Runtime/Dynamics/Collider.h"

class RaycastCollider : public Collider
{
    NERIN_DECLARE_OBJECT(RaycastCollider, Collider)
    DECLARE_OBJECT_SERIALIZE(RaycastCollider)
public:
    RaycastCollider(MemLabelId label, ObjectCreationMode mode);

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;
    void SmartReset() override;
    void Create(const Rigidbody* ignoreRigidbody) override;
    void ScaleChanged() override;
    void TransformChanged(int mask) override;
    bool GetRelativeToParentPositionAndRotation(Transform& transform, Transform& bodyTransform, Matrix4x4f& matrix) override;
    void FetchPoseFromTransform() override;

    float GetLength() const { return m_Length; }
    void SetLength(float length);
    const Vector3f& GetCenter() const { return m_Center; }
    void SetCenter(const Vector3f& center);
    Vector3f GetGlobalCenter() const;
    float GetGlobalLength() const;
    // The shape's centre and rotation, without scale.
    Matrix4x4f CalculateTransform() const;

    static void InitializeClass();

private:
    Vector3f m_Center = Vector3f(0.0F, 0.0F, 0.0F);
    float m_Length = 1.0F;
};

template<class TransferFunction>
void RaycastCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Align();
    transfer.Transfer(m_Center, "m_Center", kColliderFieldFlags);
    transfer.Transfer(m_Length, "m_Length", kColliderFieldFlags);
}

void RegisterClass_RaycastCollider();
