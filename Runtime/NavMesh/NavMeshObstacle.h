#pragma once
// NavMeshObstacle (class 208): a moving cylinder agents steer around. It never changes the mesh or the
// paths; while it is enabled on an active game object it is registered with the navigation manager, and
// while the world plays and a mesh is loaded it holds a slot in the crowd's obstacle list (-1 outside).
// The slot follows the transform's position at once (rotation is ignored), the radius and height scaled
// by the lossy world scale, and the velocity a script sets or the physics step reports. A crowd purge
// clears the handle, and the next installed mesh adds the obstacle again. Main thread only.

#include <cstdint>

#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Math/Vector3.h"

class NavMeshObstacle : public Behaviour
{
    NERIN_DECLARE_OBJECT(NavMeshObstacle, Behaviour)
    DECLARE_OBJECT_SERIALIZE(NavMeshObstacle)
public:
    NavMeshObstacle(MemLabelId label, ObjectCreationMode mode);
    ~NavMeshObstacle() override;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void Reset() override;
    void SmartReset() override;
    int CalculateSupportedMessages() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    static void InitializeClass();

    // Joins the crowd's obstacle list (nothing outside play, without a mesh or when already in it).
    void AddToCrowdSystem();
    // The crowd dropped its obstacles: the handle no longer names a slot.
    void ForgetCrowdHandle() { m_ObstacleHandle = -1; }
    void TransformChanged(int changeMask);
    void OnVelocityChanged(const Vector3f& velocity);

    float GetRadius() const { return m_Radius; }
    void SetRadius(float value);
    float GetHeight() const { return m_Height; }
    void SetHeight(float value);
    const Vector3f& GetVelocity() const { return m_Velocity; }
    void SetVelocity(const Vector3f& velocity);
    // (max(|s.x|, |s.z|) x radius, |s.y| x height).
    Vector3f GetScaledDimensions() const;

    int GetObstacleHandle() const { return m_ObstacleHandle; }
    int& ManagerHandle() { return m_ManagerHandle; }

private:
    void PushPosition();
    void PushDimensions();

    int32_t m_ObstacleHandle;
    float m_Radius;
    float m_Height;
    Vector3f m_Velocity;
    int32_t m_ManagerHandle;
};

template<class TransferFunction>
void NavMeshObstacle::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(1);
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
        return;
    transfer.Transfer(m_Radius, "m_Radius");
    transfer.Transfer(m_Height, "m_Height");
}

void RegisterClass_NavMeshObstacle();
