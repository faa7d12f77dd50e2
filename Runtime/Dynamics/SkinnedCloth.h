#pragma once
// Nerin::SkinnedCloth (class 163): the mesh of the skinned mesh renderer on the same game object as cloth
// that follows the animated skin. Each vertex stays within its coefficients' distance of its skinned
// position (the kit's constraint pass after every step); the cloth swings within that freedom under
// gravity, the random acceleration and the inertia of the moving root bone. It lives in a clothing scene,
// stepped in one job per scene on the job scheduler's workers during the physics manager's cloth step.
//
// The renderer hands the skinned positions and normals over (SetUpSkinnedBuffers, main thread, before
// the jobs start); the job writes the simulated positions, normals and rotated tangents back into the
// renderer's buffer (ReadBackSkinnedBuffers, worker thread, touching only this cloth and that buffer);
// the renderer uploads them after the jobs are joined. Every enabling fades the cloth in over 0.1 s from
// fully skinned (the weight multiplies every maximum distance).

#include <cstdint>
#include <vector>

#include "Runtime/Dynamics/Cloth.h"
#include "Runtime/Filters/Deformation/SkinnedMeshRenderer.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/PhysicsKit/PhysicsKit.h"
#include "Runtime/Serialize/SerializeUtility.h"

namespace Nerin
{
class SkinnedCloth : public Cloth, public ISkinnedCloth
{
    NERIN_DECLARE_OBJECT(SkinnedCloth, Cloth)
    DECLARE_OBJECT_SERIALIZE(SkinnedCloth)
public:
    // One per simulation vertex: the kit's record (16 bytes, new entries (0.05, 0, 0.5, 0)), stored.
    struct ClothConstrainCoefficients : physkit::ClothConstrainCoefficients
    {
        DECLARE_SERIALIZE_NO_PPTR(ClothConstrainCoefficients)
    };

    SkinnedCloth(MemLabelId label, ObjectCreationMode mode);
    ~SkinnedCloth() override;

    void Reset() override;
    void LateUpdate() override;
    void SetEnabled(bool enabled) override;
    void AddToManager() override;
    void RemoveFromManager() override;
    void Create() override;
    void Cleanup() override;
    void WillDestroyComponent() override;

    // ISkinnedCloth (the renderer's side).
    void SetSuspended(bool suspended) override { Cloth::SetSuspended(suspended); }
    int GetSuspendCount() const override { return Cloth::GetSuspendCount(); }
    void SetUpSkinnedBuffers(void* positions, void* normals, void* tangents, int stride) override;
    // In the clothing job of this cloth's scene, after the step.
    void ReadBackSkinnedBuffers();

    // Copies the records over the stored ones (as many as both hold) and hands them to the kit.
    void SetCoefficients(const ClothConstrainCoefficients* coefficients, size_t count);
    const std::vector<ClothConstrainCoefficients>& GetCoefficients() const { return m_Coefficients; }
    void SetWorldVelocityScale(float value) { m_WorldVelocityScale = value; }
    float GetWorldVelocityScale() const { return m_WorldVelocityScale; }
    void SetWorldAccelerationScale(float value) { m_WorldAccelerationScale = value; }
    float GetWorldAccelerationScale() const { return m_WorldAccelerationScale; }
    // Enabling (or disabling) with a fade over `seconds`; a fade-out disables the component at its end.
    void SetEnabledFading(bool enabled, float seconds);
    float GetFadeWeight() const { return m_FadeWeight; }
    float GetFadeTarget() const { return m_FadeTarget; }
    const Vector3f& GetLastRootDelta() const { return m_LastRootDelta; }

private:
    SkinnedMeshRenderer* Renderer() const;
    void SetupCoefficients();

    float m_WorldVelocityScale = 0.5F;
    float m_WorldAccelerationScale = 1.0F;
    std::vector<ClothConstrainCoefficients> m_Coefficients;
    float m_FadeWeight = 0.0F;
    float m_FadeTarget = 1.0F;
    float m_FadeTime = 0.1F;
    bool m_TeleportOnSetup = true;
    uint8_t* m_SkinnedPositions = nullptr;
    uint8_t* m_SkinnedNormals = nullptr;
    uint8_t* m_SkinnedTangents = nullptr;
    int m_SkinnedStride = 0;
    Matrix3x3f m_InverseRootRotation;
    Vector3f m_LastRootPosition = Vector3f(0.0F, 0.0F, 0.0F);
    Vector3f m_LastRootDelta = Vector3f(0.0F, 0.0F, 0.0F);
    BehaviourListNode m_LateUpdateNode;
};

template<class TransferFunction>
void SkinnedCloth::ClothConstrainCoefficients::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(maxDistance, "maxDistance");
    transfer.Transfer(maxDistanceBias, "maxDistanceBias");
    transfer.Transfer(collisionSphereRadius, "collisionSphereRadius");
    transfer.Transfer(collisionSphereDistance, "collisionSphereDistance");
}

template<class TransferFunction>
void SkinnedCloth::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_WorldVelocityScale, "m_WorldVelocityScale");
    transfer.Transfer(m_WorldAccelerationScale, "m_WorldAccelerationScale");
    transfer.Transfer(m_Coefficients, "m_Coefficients", kHideInEditorMask);
}
} // namespace Nerin

void RegisterClass_SkinnedCloth();
