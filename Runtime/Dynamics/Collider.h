#pragma once
// Collider (class 56, abstract): gives its game object one shape in the physics kit. The shape lives on
// the actor of the nearest active Rigidbody on the game object or an ancestor, or, without one, on a
// static actor of the collider's own in the active scene. The concrete colliders fill the shape's
// geometry (already multiplied by the Transform's world scale) in Create and hand it to FinalizeCreate,
// which picks the actor, the trigger flags, the material, the layer and the pose; this class keeps the
// shape in step with enabling, activation, layer, trigger flag, material, moves and reparenting.
//
// The only record of the attachment is the user data of the shape's actor: the Rigidbody for a body's
// actor, none for the collider's own static actor. Without physics nothing is ever built. Main thread.

#include <cstdint>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Dynamics/PhysicMaterial.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/PhysicsKit/PhysicsKit.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Utilities/SerializationMetaFlags.h"

class Matrix4x4f;
class Ray;
class Rigidbody;
class Transform;
struct Collision;
struct MonoObject;
struct RaycastHit;

// A closed triangle mesh inside a shape, in the shape's frame, for continuous collision detection. The
// kit takes the radius of the largest sphere about the shape's origin that the mesh encloses.
struct CCDSkeleton
{
    std::vector<Vector3f> points;
    std::vector<uint32_t> triangles; // three indices each
    float InscribedRadius() const;
};

// The change-mask bit a collider adds itself when its shape moved relative to its Transform.
constexpr int kShapeMovedMask = int(0x80000000u);

// The meta flag of the colliders' stored settings.
constexpr TransferMetaFlags kColliderFieldFlags = (TransferMetaFlags)2048;

class Collider : public Nerin::Component
{
    NERIN_DECLARE_OBJECT(Collider, Nerin::Component)
    DECLARE_OBJECT_SERIALIZE(Collider)
public:
    Collider(MemLabelId label, ObjectCreationMode mode);
    ~Collider() override;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void SupportedMessagesDidChange(int mask) override;
    void Deactivate(DeactivateOperation operation) override;

    virtual void SetEnabled(bool enabled);
    bool GetEnabled() const { return m_Enabled; }
    // World bounds of the shape; without one a zero box at the Transform's position.
    virtual AABB GetBounds();
    // Builds the shape (releasing an existing one first), not on `ignoreRigidbody`.
    virtual void Create(const Rigidbody* ignoreRigidbody) = 0;
    // Pushes the geometry of the current world scale to the live shape.
    virtual void ScaleChanged() = 0;
    // Releases the shape, and the static actor with it. Does not update the body's mass.
    virtual void Cleanup();
    // With a shape: Cleanup, then Create with no body to ignore.
    virtual void ReCreate();
    // The pose of the shape relative to the body's Transform, without scale; false (and an error) when it
    // is not finite.
    virtual bool GetRelativeToParentPositionAndRotation(Transform& transform, Transform& bodyTransform, Matrix4x4f& matrix);
    // The handler of "OnTransformChanged" (mask: 1 position, 2 rotation, 8 scale, 0x20 parent, bit 31 the
    // shape moved relative to its Transform). The base re-attaches on a parent change.
    virtual void TransformChanged(int mask);
    // Places the collider's own static actor at the Transform.
    virtual void FetchPoseFromTransform();
    virtual bool CreateCCDSkeleton(float scale, CCDSkeleton& skeleton);
    // Turns the kit's face index and (u, v) of a hit on this collider's shape into those of the
    // triangle of its source geometry; nothing for shapes without triangles.
    virtual void KitHitToSourceTriangle(RaycastHit& hit) const { (void)hit; }

    Rigidbody* GetRigidbody() const;
    bool HasActorRigidbody() const { return GetRigidbody() != nullptr; }
    physkit::ShapeHandle GetShape() const { return m_Shape; }
    PPtr<PhysicMaterial> GetMaterial() const { return m_Material; }
    void SetMaterial(PPtr<PhysicMaterial> material);
    // 0 (the scene's default material) when there is none or it cannot be loaded.
    uint16_t GetMaterialIndex() const;
    bool GetIsTrigger() const { return m_IsTrigger; }
    void SetIsTrigger(bool trigger);
    void SetupLayer();
    bool Raycast(const Ray& ray, float maxDistance, RaycastHit& hit);
    void ClosestPointOnBounds(const Vector3f& position, Vector3f& closest, float& squaredDistance);

    Rigidbody* FindNewAttachedRigidbody(const Rigidbody* ignoreRigidbody);
    void CreateWithoutIgnoreAttach();
    physkit::ShapeHandle CreateShapeIfNeeded();
    void RecreateCollider(const Rigidbody* ignoreRigidbody);
    void RigidbodyMassDistributionChanged();

    // The managed Collision that a collision message carries, for the side the record says receives it;
    // null without a script runtime.
    static MonoObject* ConvertContactToMono(const Collision& collision);

    static void InitializeClass();

protected:
    // Finishes Create with the filled descriptor: trigger flags, user data, material, group, actor, pose,
    // continuous detection, mass update and, on a static actor, its pose and group.
    void FinalizeCreate(physkit::ShapeDesc& desc, bool assignMaterial, const Rigidbody* ignoreRigidbody);
    void FetchPoseFromTransformUtility(const Vector3f& center);
    bool GetRelativeToParentPositionAndRotationUtility(Transform& transform, Transform& bodyTransform, const Vector3f& center,
                                                       Matrix4x4f& matrix);
    // After a move of a live shape: on a body's actor the pose relative to the body (then, with
    // `massRule`, the body's mass update when the shape sits below the body's game object or the mask
    // has the scale bit or kShapeMovedMask), else the static actor's pose; then, with the scale bit,
    // ScaleChanged. The mass update comes before the new scale reaches the shape.
    void UpdateShapePlacement(int mask, bool massRule);
    // The shared check of the relative pose; logs the error when it is not finite.
    static bool CheckRelativePose(const Matrix4x4f& matrix);
    // The shape's description read back, changed by `change`, written again.
    template<class Change> void ChangeShape(Change change);
    // Writes `after` to the live shape unless it equals `before` (the kit rebuilds the shape on a write).
    void ApplyShapeDesc(const physkit::ShapeDesc& before, const physkit::ShapeDesc& after);
    bool IsActiveAndEnabled() const;
    physkit::PhysicsKit* Kit() const;

    PPtr<PhysicMaterial> m_Material;
    physkit::ShapeHandle m_Shape;
    bool m_IsTrigger = false;
    bool m_Enabled = true;
};

template<class Change>
void Collider::ChangeShape(Change change)
{
    physkit::PhysicsKit* kit = Kit();
    physkit::ShapeDesc desc;
    if (kit == nullptr || !kit->GetShapeDesc(m_Shape, desc))
        return;
    const physkit::ShapeDesc before = desc;
    change(desc);
    ApplyShapeDesc(before, desc);
}

template<class TransferFunction>
void Collider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Material, "m_Material", kColliderFieldFlags);
    transfer.Transfer(m_IsTrigger, "m_IsTrigger", kColliderFieldFlags);
    transfer.Transfer(m_Enabled, "m_Enabled", (TransferMetaFlags)0x101);
    transfer.Align();
}

// The pose matrix without scale of a point and rotation.
Matrix4x4f PoseMatrix(const Vector3f& position, const Quaternionf& rotation);

void RegisterClass_Collider();
