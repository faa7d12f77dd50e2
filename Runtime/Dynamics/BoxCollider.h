#pragma once
// BoxCollider (class 65): a box of full edge lengths m_Size around m_Center, in the Transform's local
// units; the kit box carries the half extents multiplied by the absolute world scale.

#include "Runtime/Dynamics/Collider.h"

class BoxCollider : public Collider
{
    NERIN_DECLARE_OBJECT(BoxCollider, Collider)
    DECLARE_OBJECT_SERIALIZE(BoxCollider)
public:
    BoxCollider(MemLabelId label, ObjectCreationMode mode);

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;
    void SmartReset() override;
    void Create(const Rigidbody* ignoreRigidbody) override;
    void ScaleChanged() override;
    void TransformChanged(int mask) override;
    bool GetRelativeToParentPositionAndRotation(Transform& transform, Transform& bodyTransform, Matrix4x4f& matrix) override;
    void FetchPoseFromTransform() override;
    bool CreateCCDSkeleton(float scale, CCDSkeleton& skeleton) override;

    const Vector3f& GetSize() const { return m_Size; }
    void SetSize(const Vector3f& size);
    const Vector3f& GetCenter() const { return m_Center; }
    void SetCenter(const Vector3f& center);
    Vector3f GetGlobalCenter() const;
    // The kit's half extents.
    Vector3f GetGlobalExtents() const;

private:
    Vector3f m_Center = Vector3f(0.0F, 0.0F, 0.0F);
    Vector3f m_Size = Vector3f(0.0F, 0.0F, 0.0F);
};

template<class TransferFunction>
void BoxCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Align();
    if (transfer.IsOldVersion(1))
    {
        // Older data keeps the half size.
        Vector3f extents(m_Size * 0.5F);
        transfer.Transfer(extents, "m_Extents", kColliderFieldFlags);
        m_Size = extents * 2.0F;
    }
    else
        transfer.Transfer(m_Size, "m_Size", kColliderFieldFlags);
    transfer.Transfer(m_Center, "m_Center");
}

void RegisterClass_BoxCollider();
