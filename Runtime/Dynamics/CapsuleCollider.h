#pragma once
// CapsuleCollider (class 136): a capsule of m_Radius and full height m_Height (caps included) around
// m_Center, along the local axis m_Direction (0 X, 1 Y, 2 Z). Whatever the direction, the height scales
// with the Y world scale and the radius with the larger of the X and Z scales; the kit height is the
// distance between the cap centres.

#include <utility>

#include "Runtime/Dynamics/Collider.h"

class CapsuleCollider : public Collider
{
    NERIN_DECLARE_OBJECT(CapsuleCollider, Collider)
    DECLARE_OBJECT_SERIALIZE(CapsuleCollider)
public:
    CapsuleCollider(MemLabelId label, ObjectCreationMode mode);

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
    float GetHeight() const { return m_Height; }
    void SetHeight(float height);
    int GetDirection() const { return m_Direction; }
    void SetDirection(int direction);
    const Vector3f& GetCenter() const { return m_Center; }
    void SetCenter(const Vector3f& center);
    Vector3f GetGlobalCenter() const;
    // The kit radius and height.
    std::pair<float, float> GetGlobalExtents() const;
    // The capsule's point and rotation, without scale.
    Matrix4x4f CalculateTransform() const;

private:
    Quaternionf GetRotation() const;

    float m_Radius = 0.5F;
    float m_Height = 1.0F;
    int m_Direction = 1;
    Vector3f m_Center = Vector3f(0.0F, 0.0F, 0.0F);
};

template<class TransferFunction>
void CapsuleCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Align();
    transfer.Transfer(m_Radius, "m_Radius", kColliderFieldFlags);
    transfer.Transfer(m_Height, "m_Height", kColliderFieldFlags);
    transfer.Transfer(m_Direction, "m_Direction");
    transfer.Transfer(m_Center, "m_Center");
}

void RegisterClass_CapsuleCollider();
