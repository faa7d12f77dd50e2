#pragma once
// NavMeshAgent (class 195): the component that walks its game object over the navigation mesh. While it
// is enabled on an active game object it is registered with the navigation manager; while the world
// plays and a mesh is loaded near it, it also owns a crowd slot (m_AgentHandle, -1 outside the crowd).
// Every frame the manager's step stops or resumes it, re-plans a stuck path and writes the crowd's
// position and heading back to its transform; its own write never comes back to it as a transform
// change (the suppression is per agent, so an agent under another agent still hears its parent move).
// Steering and guarded queries on an agent outside the crowd log
// "\"<operation>\" can only be called on an active agent that has been placed on a NavMesh." and answer
// false, 0 or +infinity. Main thread only.

#include <cstdint>

#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Math/Vector3.h"

class NavMeshPath;
class Transform;
struct NavMeshHit;
struct OffMeshLinkData;
struct dtCrowdAgentParams;
struct dtCrowdAgent;

class NavMeshAgent : public Behaviour
{
    NERIN_DECLARE_OBJECT(NavMeshAgent, Behaviour)
    DECLARE_OBJECT_SERIALIZE(NavMeshAgent)
public:
    NavMeshAgent(MemLabelId label, ObjectCreationMode mode);
    ~NavMeshAgent() override;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void Reset() override;
    void SmartReset() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    static void InitializeClass();

    // Crowd membership.
    void AddToCrowdSystem();
    void RemoveFromCrowdSystem();
    void UpdateActiveAgentParameters();
    // The manager's per-frame step, for an agent in the crowd.
    void UpdateAgent(float deltaTime);
    void TransformChanged(int changeMask);
    // (max(|s.x|, |s.z|), |s.y|) of the lossy world scale.
    Vector3f CalculateDimensionScales() const;
    void FillAgentParams(dtCrowdAgentParams& params) const;

    // Steering.
    bool SetDestination(const Vector3f& target);
    void ResetPath();
    bool SetPath(const NavMeshPath& path);
    void Stop(bool resetVelocity);
    void Resume();
    bool Warp(const Vector3f& position);
    void Move(const Vector3f& displacement);
    void SetInternalAgentPosition(const Vector3f& position);
    void SetVelocity(const Vector3f& velocity);

    // Path state, velocities and positions.
    float GetRemainingDistance();
    Vector3f GetDestination() const;
    bool HasPath() const;
    bool PathPending() const;
    bool IsPathStale() const;
    int GetPathStatus() const;
    Vector3f GetVelocity() const;
    Vector3f GetDesiredVelocity() const;
    Vector3f GetNextCorner() const;
    Vector3f GetNextPosition() const;
    // The corridor's end point; the transform's position outside the crowd.
    Vector3f GetEndPositionOfCurrentPath() const;
    bool IsOnOffMeshLink() const;
    void CopyPath(NavMeshPath& path) const;

    // Off-mesh links on the path.
    bool GetCurrentOffMeshLinkData(OffMeshLinkData& data) const;
    bool GetNextOffMeshLinkData(OffMeshLinkData& data) const;
    void ActivateCurrentOffMeshLink(bool activated);
    void CompleteOffMeshLink();

    // This agent's own layer costs.
    void SetLayerCost(unsigned int layer, float cost);
    float GetLayerCost(unsigned int layer) const;

    // Queries from the agent's position with its filter.
    bool Raycast(const Vector3f& target, NavMeshHit& hit);
    bool DistanceToEdge(NavMeshHit& hit);
    bool CalculatePolygonPath(const Vector3f& target, NavMeshPath& path);
    bool SamplePathPosition(unsigned int mask, float maxDistance, NavMeshHit& hit);

    // Settings; they take effect in the crowd at once or when the agent joins.
    float GetRadius() const { return m_Radius; }
    void SetRadius(float value);
    float GetHeight() const { return m_Height; }
    void SetHeight(float value);
    float GetSpeed() const { return m_Speed; }
    void SetSpeed(float value);
    float GetAcceleration() const { return m_Acceleration; }
    void SetAcceleration(float value);
    float GetAngularSpeed() const { return m_AngularSpeed; }
    void SetAngularSpeed(float value);
    int GetAvoidancePriority() const { return m_AvoidancePriority; }
    void SetAvoidancePriority(int value);
    int GetObstacleAvoidanceType() const { return m_ObstacleAvoidanceType; }
    void SetObstacleAvoidanceType(int value);
    uint32_t GetWalkableMask() const { return m_WalkableMask; }
    void SetWalkableMask(uint32_t mask);
    bool GetAutoTraverseOffMeshLink() const { return m_AutoTraverseOffMeshLink; }
    void SetAutoTraverseOffMeshLink(bool value);
    bool GetAutoBraking() const { return m_AutoBraking; }
    void SetAutoBraking(bool value);
    bool GetAutoRepath() const { return m_AutoRepath; }
    void SetAutoRepath(bool value) { m_AutoRepath = value; }
    float GetStoppingDistance() const { return m_StoppingDistance; }
    void SetStoppingDistance(float value) { m_StoppingDistance = value; }
    float GetBaseOffset() const { return m_BaseOffset; }
    void SetBaseOffset(float value);
    bool GetUpdatePosition() const { return (m_State & kUpdatePosition) != 0; }
    void SetUpdatePosition(bool value);
    bool GetUpdateRotation() const { return (m_State & kUpdateRotation) != 0; }
    void SetUpdateRotation(bool value);
    bool GetStoppedAtGoal() const { return (m_State & kStoppedAtGoal) != 0; }
    bool GetStopRequested() const { return (m_State & kStopRequested) != 0; }

    int GetAgentHandle() const { return m_AgentHandle; }
    int GetManagerHandle() const { return m_ManagerHandle; }
    int& ManagerHandle() { return m_ManagerHandle; }
    unsigned int GetTargetPolyRef() const { return m_TargetPolyRef; }
    const Vector3f& GetRequestedDestination() const { return m_RequestedDestination; }
    float GetYaw() const { return m_Yaw; }

private:
    enum StateBits
    {
        kUpdatePosition = 1,
        kUpdateRotation = 2,
        kStoppedAtGoal = 4,
        kStopRequested = 8,
        kStopRotation = 16
    };
    void SetStateBit(int bit, bool on) { m_State = on ? uint8_t(m_State | bit) : uint8_t(m_State & ~bit); }
    bool InCrowd() const { return m_AgentHandle != -1; }
    // Logs the guard message and answers false when the agent is not in the crowd.
    bool InCrowdOrReport(const char* operation) const;
    const dtCrowdAgent* CrowdAgent() const;
    Vector3f GroundPointOfTransform() const;
    void StopOrResume(float remaining);
    void RepathIfStuck(float remaining);
    void UpdateTransformSilent(float deltaTime);
    void UpdateRotation(Transform& transform, float deltaTime);
    unsigned int GetCurrentPolygonMask() const;

    Vector3f m_RequestedDestination;
    float m_Radius;
    float m_Height;
    float m_BaseOffset;
    float m_Speed;
    float m_AngularSpeed;
    float m_Yaw;
    float m_Acceleration;
    float m_StoppingDistance;
    int32_t m_AgentHandle;
    int32_t m_ManagerHandle;
    unsigned int m_TargetPolyRef;
    int32_t m_ObstacleAvoidanceType;
    uint32_t m_WalkableMask;
    int32_t m_AvoidancePriority;
    bool m_AutoTraverseOffMeshLink;
    bool m_AutoBraking;
    bool m_AutoRepath;
    uint8_t m_State;
    // Set while this agent writes its own transform: the change it causes is not reported back to it.
    bool m_WritingTransform;
};

template<class TransferFunction>
void NavMeshAgent::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(1);
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
        return;
    transfer.Transfer(m_Radius, "m_Radius");
    transfer.Transfer(m_Speed, "m_Speed");
    transfer.Transfer(m_Acceleration, "m_Acceleration");
    transfer.Transfer(m_AvoidancePriority, "avoidancePriority");
    transfer.Transfer(m_AngularSpeed, "m_AngularSpeed");
    transfer.Transfer(m_StoppingDistance, "m_StoppingDistance");
    transfer.Transfer(m_AutoTraverseOffMeshLink, "m_AutoTraverseOffMeshLink");
    transfer.Transfer(m_AutoBraking, "m_AutoBraking");
    transfer.Transfer(m_AutoRepath, "m_AutoRepath");
    transfer.Align();
    transfer.Transfer(m_Height, "m_Height");
    transfer.Transfer(m_BaseOffset, "m_BaseOffset");
    transfer.Transfer(m_WalkableMask, "m_WalkableMask");
    transfer.Transfer(m_ObstacleAvoidanceType, "m_ObstacleAvoidanceType");
}

void RegisterClass_NavMeshAgent();
