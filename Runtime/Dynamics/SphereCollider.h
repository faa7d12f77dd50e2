#pragma once
// SphereCollider (class 135): a sphere of m_Radius around m_Center; the kit radius is m_Radius times the
// largest absolute world scale component, at least 0.00001.

#include "Runtime/Dynamics/Collider.h"

class SphereCollider : public Collider
{
    NERIN_DECLARE_OBJECT(SphereCollider, Collider)
    DECLARE_OBJECT_SERIALIZE(SphereCollider)
public:
    SphereCollider(MemLabelId label, ObjectCreationMode mode);

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;
    void SmartReset() override;
    AABB GetBounds() override;
    void Create(const Rigidbody* ignoreRigidbody) override;
    void ScaleChanged() override;
    void TransformChanged(int mask) override;
    bool GetRelativeToParentPositionAndRotation(Transform& transform, Transform& bodyTransform, Matrix4x4f& matrix) override;
    void FetchPoseFromTransform() override;
    bool CreateCCDSkeleton(float scale, CCDSkeleton& skeleton) override;

    float GetRadius() const { return m_Radius; }
    void SetRadius(float radius);
    const Vector3f& GetCenter() const { return m_Center; }
    void SetCenter(const Vector3f& center);
    Vector3f GetGlobalCenter() const;
    float GetScaledRadius() const;

private:
    float m_Radius = 0.5F;
    Vector3f m_Center = Vector3f(0.0F, 0.0F, 0.0F);
};

template<class TransferFunction>
void SphereCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Align();
    transfer.Transfer(m_Radius, "m_Radius", kColliderFieldFlags);
    transfer.Transfer(m_Center, "m_Center");
}

void RegisterClass_SphereCollider();
