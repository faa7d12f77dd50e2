#include "Runtime/NavMesh/NavMeshAgent.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "Runtime/NavigationKit/Crowd/Crowd.h"
#include "Runtime/NavigationKit/NavMesh.h"
#include "Runtime/NavigationKit/NavMeshQuery.h"
#include "Runtime/BaseClasses/IsPlaying.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/NavMesh/NavMesh.h"
#include "Runtime/NavMesh/NavMeshLayers.h"
#include "Runtime/NavMesh/NavMeshManager.h"
#include "Runtime/NavMesh/NavMeshPath.h"
#include "Runtime/NavMesh/NavMeshSettings.h"
#include "Runtime/NavMesh/NavMeshTypes.h"
#include "Runtime/NavMesh/NavMeshUtility.h"
#include "Runtime/NavMesh/OffMeshLink.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"

NERIN_IMPLEMENT_CLASS(NavMeshAgent, &NavMeshAgent::InitializeClass, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(NavMeshAgent)
INSTANTIATE_TEMPLATE_TRANSFER(NavMeshAgent)

namespace
{
void AgentTransformChanged(void* receiver, int, MessageData& data)
{
    static_cast<NavMeshAgent*>(static_cast<Object*>(receiver))->TransformChanged(data.data.intValue);
}

dtCrowd* AgentCrowd()
{
    return GetNavMeshManager().GetCrowdSystem();
}

NavMesh* SceneNavMesh()
{
    NavMeshSettings* settings = GetNavMeshSettingsPtr();
    return settings != nullptr ? settings->GetNavMesh() : nullptr;
}
} // namespace

NavMeshAgent::NavMeshAgent(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_RequestedDestination(kNavInfinity, kNavInfinity, kNavInfinity), m_Yaw(kNavInfinity), m_AgentHandle(-1), m_ManagerHandle(-1),
      m_TargetPolyRef(0xFFFFFFFFU), m_State(0), m_WritingTransform(false)
{
    Reset();
}

NavMeshAgent::~NavMeshAgent() {}

void NavMeshAgent::InitializeClass()
{
    Nerin::GameObject::RegisterMessageHandler(ClassID(NavMeshAgent), kTransformChanged, &AgentTransformChanged, kMessageParamInt);
}

void NavMeshAgent::Reset()
{
    Super::Reset();
    m_Radius = 0.5F;
    m_Height = 2.0F;
    m_BaseOffset = 0.0F;
    m_Speed = 3.5F;
    m_AngularSpeed = 120.0F;
    m_Acceleration = 8.0F;
    m_StoppingDistance = 0.0F;
    m_ObstacleAvoidanceType = 4;
    m_WalkableMask = 0xFFFFFFFFU;
    m_AvoidancePriority = 50;
    m_AutoTraverseOffMeshLink = true;
    m_AutoBraking = true;
    m_AutoRepath = true;
    SetStateBit(kUpdatePosition, true);
    SetStateBit(kUpdateRotation, true);
    SetStateBit(kStopRotation, false);
}

void NavMeshAgent::SmartReset()
{
    Super::SmartReset();
    float radius = 0.0F, height = 0.0F, top = 0.0F;
    NavSizeFromLocalBounds(GetGameObjectPtr(), radius, height, top);
    SetRadius(radius);
    SetHeight(height);
    SetBaseOffset(top);
}

void NavMeshAgent::CheckConsistency()
{
    Super::CheckConsistency();
    m_AvoidancePriority = std::clamp(m_AvoidancePriority, 0, 99);
    m_Speed = std::clamp(m_Speed, 0.0F, 1e15F);
    m_StoppingDistance = std::max(m_StoppingDistance, 0.0F);
    m_Acceleration = std::max(m_Acceleration, 0.0F);
    m_AngularSpeed = std::max(m_AngularSpeed, 0.0F);
    m_Height = std::max(m_Height, kNavMinDimension);
    m_Radius = std::max(m_Radius, kNavMinDimension);
}

void NavMeshAgent::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    UpdateActiveAgentParameters();
}

void NavMeshAgent::AddToManager()
{
    GetNavMeshManager().RegisterAgent(*this, m_ManagerHandle);
    AddToCrowdSystem();
}

void NavMeshAgent::RemoveFromManager()
{
    GetNavMeshManager().UnregisterAgent(m_ManagerHandle);
    RemoveFromCrowdSystem();
}

Vector3f NavMeshAgent::CalculateDimensionScales() const
{
    const Vector3f s = GetTransform().GetWorldScaleLossy();
    return Vector3f(std::max(std::fabs(s.x), std::fabs(s.z)), std::fabs(s.y), 0.0F);
}

void NavMeshAgent::FillAgentParams(dtCrowdAgentParams& params) const
{
    const Vector3f scales = CalculateDimensionScales();
    std::memset(&params, 0, sizeof(params));
    params.radius = std::max(scales.x * m_Radius, kNavMinDimension);
    params.height = std::max(scales.y * m_Height, kNavMinDimension);
    params.maxAcceleration = m_Acceleration;
    params.maxSpeed = m_Speed;
    params.priority = 99 - m_AvoidancePriority;
    unsigned char flags = DT_CROWD_SEPARATION | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
    if (m_ObstacleAvoidanceType != 0)
        flags |= DT_CROWD_OBSTACLE_AVOIDANCE;
    if (m_AutoTraverseOffMeshLink)
        flags |= DT_CROWD_AUTO_TRAVERSE_OFFMESH_LINK;
    if (m_AutoBraking)
        flags |= DT_CROWD_AUTO_BRAKING;
    params.updateFlags = flags;
    params.obstacleAvoidanceType = (unsigned char)(m_ObstacleAvoidanceType & 0xFF);
    params.walkableMask = m_WalkableMask;
}

Vector3f NavMeshAgent::GroundPointOfTransform() const
{
    return GetTransform().TransformPoint(Vector3f(0.0F, -m_BaseOffset, 0.0F));
}

const dtCrowdAgent* NavMeshAgent::CrowdAgent() const
{
    if (!InCrowd())
        return nullptr;
    const dtCrowd* crowd = AgentCrowd();
    return crowd != nullptr ? crowd->getAgent(m_AgentHandle) : nullptr;
}

bool NavMeshAgent::InCrowdOrReport(const char* operation) const
{
    if (InCrowd())
        return true;
    ErrorString(std::string("\"") + operation + "\" can only be called on an active agent that has been placed on a NavMesh.");
    return false;
}

void NavMeshAgent::AddToCrowdSystem()
{
    if (!IsWorldPlaying())
        return;
    NavMeshManager& manager = GetNavMeshManager();
    dtCrowd* crowd = manager.GetCrowdSystem();
    if (manager.GetInternalNavMeshQuery() == nullptr || crowd == nullptr)
    {
        WarningString("Failed to create agent because there is no valid NavMesh");
        return;
    }
    dtCrowdAgentParams params;
    FillAgentParams(params);
    const Vector3f start = GroundPointOfTransform();
    m_AgentHandle = crowd->addAgent(start.GetPtr(), &params);
    if (m_AgentHandle == -1)
    {
        WarningStringObject("Failed to create agent because it is not close enough to the NavMesh", this);
        return;
    }
    const dtCrowdAgent* agent = crowd->getAgent(m_AgentHandle);
    m_TargetPolyRef = agent->corridor.getFirstPoly();
    m_RequestedDestination = Vector3f(agent->corridor.getPos());
    m_Yaw = kNavInfinity;
    float costs[NavMeshLayers::kLayerCount];
    const NavMeshLayers* layers = GetNavMeshLayersPtr();
    for (int i = 0; i < NavMeshLayers::kLayerCount; ++i)
        costs[i] = layers != nullptr ? layers->GetLayerCost(i) : 1.0F;
    crowd->initializeAgentFilter(m_AgentHandle, costs, NavMeshLayers::kLayerCount);
}

void NavMeshAgent::RemoveFromCrowdSystem()
{
    if (m_AgentHandle == -1)
        return;
    if (dtCrowd* crowd = AgentCrowd())
        crowd->removeAgent(m_AgentHandle);
    m_AgentHandle = -1;
    m_TargetPolyRef = 0xFFFFFFFFU;
}

void NavMeshAgent::UpdateActiveAgentParameters()
{
    CheckConsistency();
    if (!InCrowd())
        return;
    dtCrowdAgentParams params;
    FillAgentParams(params);
    if (dtCrowd* crowd = AgentCrowd())
        crowd->updateAgentParameters(m_AgentHandle, &params);
}

void NavMeshAgent::SetRadius(float value)
{
    m_Radius = std::max(value, kNavMinDimension);
    UpdateActiveAgentParameters();
}

void NavMeshAgent::SetHeight(float value)
{
    m_Height = std::max(value, kNavMinDimension);
    UpdateActiveAgentParameters();
}

void NavMeshAgent::SetSpeed(float value)
{
    m_Speed = std::clamp(value, 0.0F, 1e15F);
    UpdateActiveAgentParameters();
}

void NavMeshAgent::SetAcceleration(float value)
{
    m_Acceleration = value;
    UpdateActiveAgentParameters();
}

void NavMeshAgent::SetAngularSpeed(float value)
{
    m_AngularSpeed = value;
    UpdateActiveAgentParameters();
}

void NavMeshAgent::SetAvoidancePriority(int value)
{
    m_AvoidancePriority = value;
    UpdateActiveAgentParameters();
}

void NavMeshAgent::SetObstacleAvoidanceType(int value)
{
    m_ObstacleAvoidanceType = value;
    UpdateActiveAgentParameters();
}

void NavMeshAgent::SetWalkableMask(uint32_t mask)
{
    if (mask == m_WalkableMask)
        return;
    m_WalkableMask = mask;
    UpdateActiveAgentParameters();
}

void NavMeshAgent::SetAutoTraverseOffMeshLink(bool value)
{
    m_AutoTraverseOffMeshLink = value;
    UpdateActiveAgentParameters();
}

void NavMeshAgent::SetAutoBraking(bool value)
{
    m_AutoBraking = value;
    UpdateActiveAgentParameters();
}

void NavMeshAgent::SetBaseOffset(float value)
{
    m_BaseOffset = value;
    const dtCrowdAgent* agent = CrowdAgent();
    if (agent != nullptr && GetUpdatePosition())
        GetTransform().SetPositionWithLocalOffset(Vector3f(agent->npos), Vector3f(0.0F, -m_BaseOffset, 0.0F));
}

void NavMeshAgent::SetUpdatePosition(bool value)
{
    const bool was = GetUpdatePosition();
    SetStateBit(kUpdatePosition, value);
    if (value && !was)
        if (dtCrowd* crowd = AgentCrowd())
            crowd->updateAgentPosition(m_AgentHandle, GroundPointOfTransform().GetPtr());
}

void NavMeshAgent::SetUpdateRotation(bool value)
{
    const bool was = GetUpdateRotation();
    SetStateBit(kUpdateRotation, value);
    if (value && !was)
        m_Yaw = QuaternionToEuler(GetTransform().GetRotation()).y;
}

bool NavMeshAgent::SetDestination(const Vector3f& target)
{
    if (!InCrowdOrReport("SetDestination"))
        return false;
    dtCrowd* crowd = AgentCrowd();
    const dtNavMeshQuery* query = crowd != nullptr ? crowd->getNavMeshQuery() : nullptr;
    if (query == nullptr)
        return false;
    const dtCrowdAgent* agent = crowd->getAgent(m_AgentHandle);
    dtPolyRef ref = 0;
    float nearest[3];
    if (dtStatusFailed(query->findNearestPoly(target.GetPtr(), crowd->getQueryExtents(), crowd->getFilterForAgent(agent), &ref, nearest)))
        return false;
    if (m_TargetPolyRef == 0xFFFFFFFFU || m_TargetPolyRef != ref)
    {
        if (!crowd->requestMoveTarget(m_AgentHandle, ref, nearest))
            return false;
        m_TargetPolyRef = ref;
    }
    else if (!crowd->adjustMoveTarget(m_AgentHandle, ref, nearest))
        return false;
    m_RequestedDestination = Vector3f(nearest);
    SetStateBit(kStopRequested, false);
    return true;
}

void NavMeshAgent::ResetPath()
{
    if (!InCrowdOrReport("ResetPath"))
        return;
    if (dtCrowd* crowd = AgentCrowd())
        crowd->resetAgentPath(m_AgentHandle);
    SetStateBit(kStoppedAtGoal, false);
    SetStateBit(kStopRequested, false);
    m_TargetPolyRef = 0xFFFFFFFFU;
}

bool NavMeshAgent::SetPath(const NavMeshPath& path)
{
    if (!InCrowdOrReport("SetPath"))
        return false;
    dtCrowd* crowd = AgentCrowd();
    if (crowd == nullptr)
        return false;
    crowd->resetAgentPath(m_AgentHandle);
    SetStateBit(kStoppedAtGoal, false);
    SetStateBit(kStopRequested, false);
    m_TargetPolyRef = 0xFFFFFFFFU;
    const int count = path.GetPolygonCount();
    if (path.GetStatus() == NavMeshPath::kPathInvalid || count <= 0)
        return false;
    crowd->setAgentPath(m_AgentHandle, path.GetSourcePosition().GetPtr(), path.GetTargetPosition().GetPtr(), path.GetPolygonPath(), count,
                        path.GetStatus() == NavMeshPath::kPathPartial);
    const dtPolyRef last = crowd->getAgent(m_AgentHandle)->corridor.getLastPoly();
    if (last != path.GetPolygonPath()[count - 1])
        return false;
    m_TargetPolyRef = last;
    return true;
}

void NavMeshAgent::Stop(bool resetVelocity)
{
    if (!InCrowdOrReport("Stop"))
        return;
    SetStateBit(kStopRequested, true);
    if (!resetVelocity)
        return;
    const float zero[3] = {0.0F, 0.0F, 0.0F};
    if (dtCrowd* crowd = AgentCrowd())
        crowd->updateAgentVelocity(m_AgentHandle, zero);
    SetUpdatePosition(false);
    SetStateBit(kStopRotation, true);
}

void NavMeshAgent::Resume()
{
    if (!InCrowdOrReport("Resume"))
        return;
    SetStateBit(kStopRequested, false);
    if (!GetUpdatePosition())
        SetUpdatePosition(true);
}

bool NavMeshAgent::Warp(const Vector3f& position)
{
    RemoveFromCrowdSystem();
    GetTransform().SetPosition(position);
    AddToCrowdSystem();
    return InCrowd();
}

void NavMeshAgent::Move(const Vector3f& displacement)
{
    if (!InCrowdOrReport("Move"))
        return;
    dtCrowd* crowd = AgentCrowd();
    if (crowd == nullptr)
        return;
    const Vector3f target = Vector3f(crowd->getAgent(m_AgentHandle)->npos) + displacement;
    crowd->moveAgent(m_AgentHandle, target.GetPtr());
    if (GetUpdatePosition())
        GetTransform().SetPositionWithLocalOffset(Vector3f(crowd->getAgent(m_AgentHandle)->npos), Vector3f(0.0F, -m_BaseOffset, 0.0F));
}

void NavMeshAgent::SetInternalAgentPosition(const Vector3f& position)
{
    if (!InCrowd())
        return;
    const Vector3f ground = GetTransform().TransformPointWithLocalOffset(position, Vector3f(0.0F, m_BaseOffset, 0.0F));
    if (dtCrowd* crowd = AgentCrowd())
        crowd->moveAgent(m_AgentHandle, ground.GetPtr());
}

void NavMeshAgent::SetVelocity(const Vector3f& velocity)
{
    if (!InCrowd())
        return;
    if (dtCrowd* crowd = AgentCrowd())
        crowd->updateAgentVelocity(m_AgentHandle, velocity.GetPtr());
}

void NavMeshAgent::UpdateAgent(float deltaTime)
{
    if (!InCrowd() || AgentCrowd() == nullptr)
        return;
    const float remaining = AgentCrowd()->CalculateRemainingPath(m_AgentHandle);
    StopOrResume(remaining);
    if (m_AutoRepath)
        RepathIfStuck(remaining);
    UpdateTransformSilent(deltaTime);
}

void NavMeshAgent::StopOrResume(float remaining)
{
    SetStateBit(kStoppedAtGoal, remaining < m_StoppingDistance && HasPath());
    if (!GetStopRequested())
        SetStateBit(kStopRotation, false);
    dtCrowd* crowd = AgentCrowd();
    if (GetStopRequested() || GetStoppedAtGoal())
        crowd->stopAgent(m_AgentHandle);
    else
        crowd->resumeAgent(m_AgentHandle);
}

void NavMeshAgent::RepathIfStuck(float remaining)
{
    const dtCrowdAgent* agent = CrowdAgent();
    if (agent == nullptr)
        return;
    const bool valid = agent->corridor.IsPathValid();
    const bool onLink = agent->state == DT_CROWDAGENT_STATE_OFFMESH;
    const bool partial = agent->corridor.IsPathPartial();
    const bool stale = agent->corridor.IsPathStale();
    if (!valid || (!onLink && partial && stale && remaining <= agent->params.radius))
    {
        m_TargetPolyRef = 0xFFFFFFFFU;
        SetDestination(m_RequestedDestination);
    }
}

void NavMeshAgent::UpdateTransformSilent(float deltaTime)
{
    const dtCrowdAgent* agent = CrowdAgent();
    if (agent == nullptr)
        return;
    Transform& transform = GetTransform();
    m_WritingTransform = true;
    if (GetUpdatePosition())
        transform.SetPositionWithLocalOffset(Vector3f(agent->npos), Vector3f(0.0F, -m_BaseOffset, 0.0F));
    if (GetUpdateRotation() && (m_State & kStopRotation) == 0)
        UpdateRotation(transform, deltaTime);
    m_WritingTransform = false;
}

void NavMeshAgent::UpdateRotation(Transform& transform, float deltaTime)
{
    const float kTwoPi = 6.2831855F;
    const float kPi = 3.1415927F;
    if (m_Yaw >= kNavInfinity)
        m_Yaw = QuaternionToEuler(transform.GetRotation()).y;
    const dtCrowdAgent* agent = CrowdAgent();
    const float vx = agent->vel[0], vz = agent->vel[2];
    const float s2 = vx * vx + vz * vz;
    if (s2 > 0.001F)
    {
        const float target = std::atan2(vx, vz);
        float d = target - m_Yaw;
        d = d - kTwoPi * std::floor(d / kTwoPi);
        if (d > kPi)
            d -= kTwoPi;
        const float maxTurnRate = m_AngularSpeed / 360.0F * kTwoPi;
        float step = std::min(maxTurnRate, (std::sqrt(s2) + 1.0F) * std::fabs(d)) * deltaTime;
        step = std::min(step, std::fabs(d));
        m_Yaw += step * (d < 0.0F ? -1.0F : 1.0F);
    }
    transform.SetRotation(Quaternionf(0.0F, std::sin(m_Yaw * 0.5F), 0.0F, std::cos(m_Yaw * 0.5F)));
}

void NavMeshAgent::TransformChanged(int changeMask)
{
    if (!InCrowd() || m_WritingTransform)
        return;
    if (changeMask & 1)
        if (dtCrowd* crowd = AgentCrowd())
            crowd->updateAgentPosition(m_AgentHandle, GroundPointOfTransform().GetPtr());
    if (changeMask & 2)
        m_Yaw = kNavInfinity;
    if (changeMask & 8)
        UpdateActiveAgentParameters();
}

// ---- The read side -------------------------------------------------------------------------------

float NavMeshAgent::GetRemainingDistance()
{
    if (!InCrowdOrReport("GetRemainingDistance"))
        return kNavInfinity;
    return AgentCrowd()->CalculateRemainingPath(m_AgentHandle);
}

Vector3f NavMeshAgent::GetDestination() const
{
    const dtCrowdAgent* agent = CrowdAgent();
    if (agent == nullptr)
        return m_RequestedDestination;
    const bool hasTarget = m_TargetPolyRef != 0xFFFFFFFFU || agent->ncorners > 0 || agent->corridor.getPathCount() >= 2;
    if (hasTarget && agent->requestPending == 0)
        return Vector3f(agent->corridor.getTarget());
    return m_RequestedDestination;
}

bool NavMeshAgent::HasPath() const
{
    const dtCrowdAgent* agent = CrowdAgent();
    return agent != nullptr && m_TargetPolyRef != 0xFFFFFFFFU && (agent->ncorners > 0 || agent->corridor.getPathCount() > 1);
}

bool NavMeshAgent::PathPending() const
{
    const dtCrowdAgent* agent = CrowdAgent();
    return agent != nullptr && agent->requestPending != 0;
}

bool NavMeshAgent::IsPathStale() const
{
    const dtCrowdAgent* agent = CrowdAgent();
    return agent != nullptr && agent->corridor.IsPathStale();
}

int NavMeshAgent::GetPathStatus() const
{
    const dtCrowdAgent* agent = CrowdAgent();
    if (agent == nullptr || !agent->corridor.IsPathValid())
        return NavMeshPath::kPathInvalid;
    return agent->corridor.IsPathPartial() ? NavMeshPath::kPathPartial : NavMeshPath::kPathComplete;
}

Vector3f NavMeshAgent::GetVelocity() const
{
    const dtCrowdAgent* agent = CrowdAgent();
    return agent != nullptr ? Vector3f(agent->avel) : Vector3f(0.0F, 0.0F, 0.0F);
}

Vector3f NavMeshAgent::GetDesiredVelocity() const
{
    const dtCrowdAgent* agent = CrowdAgent();
    return agent != nullptr ? Vector3f(agent->nvel) : Vector3f(0.0F, 0.0F, 0.0F);
}

Vector3f NavMeshAgent::GetNextCorner() const
{
    const dtCrowdAgent* agent = CrowdAgent();
    if (agent == nullptr)
        return GetTransform().GetPosition();
    float target[3];
    AgentCrowd()->getSteerTarget(target, agent);
    return Vector3f(target);
}

Vector3f NavMeshAgent::GetNextPosition() const
{
    const dtCrowdAgent* agent = CrowdAgent();
    if (agent == nullptr)
        return GetTransform().GetPosition();
    return GetTransform().TransformPointWithLocalOffset(Vector3f(agent->npos), Vector3f(0.0F, -m_BaseOffset, 0.0F));
}

Vector3f NavMeshAgent::GetEndPositionOfCurrentPath() const
{
    const dtCrowdAgent* agent = CrowdAgent();
    if (agent == nullptr)
        return GetTransform().GetPosition();
    return Vector3f(agent->corridor.getTarget());
}

bool NavMeshAgent::IsOnOffMeshLink() const
{
    const dtCrowdAgent* agent = CrowdAgent();
    return agent != nullptr && agent->state == DT_CROWDAGENT_STATE_OFFMESH;
}

void NavMeshAgent::CopyPath(NavMeshPath& path) const
{
    const dtCrowdAgent* agent = CrowdAgent();
    if (agent == nullptr)
    {
        path.SetPolygonCount(0);
        path.SetStatus(NavMeshPath::kPathInvalid);
        return;
    }
    const int count = std::min(agent->corridor.getPathCount(), int(NavMeshPath::kMaxPathPolygons));
    std::memcpy(path.GetPolygonPath(), agent->corridor.getPath(), sizeof(dtPolyRef) * count);
    path.SetPolygonCount(count);
    path.SetSourcePosition(Vector3f(agent->corridor.getPos()));
    path.SetTargetPosition(Vector3f(agent->corridor.getTarget()));
    path.SetStatus(GetPathStatus());
}

bool NavMeshAgent::GetCurrentOffMeshLinkData(OffMeshLinkData& data) const
{
    data = OffMeshLinkData();
    if (!IsOnOffMeshLink())
        return false;
    const dtCrowdLinkTraversal* link = AgentCrowd()->getAgentAnimation(m_AgentHandle);
    data.m_StartPos = Vector3f(link->startPos);
    data.m_EndPos = Vector3f(link->endPos);
    SetOffMeshLinkDataFlags(data, link->polyRef);
    return true;
}

bool NavMeshAgent::GetNextOffMeshLinkData(OffMeshLinkData& data) const
{
    data = OffMeshLinkData();
    const dtCrowdAgent* agent = CrowdAgent();
    const NavMeshManager& manager = GetNavMeshManager();
    const dtNavMesh* mesh = manager.GetInternalNavMesh();
    if (agent == nullptr || mesh == nullptr)
        return false;
    const dtPolyRef* polys = agent->corridor.getPath();
    for (int i = 1; i < agent->corridor.getPathCount(); ++i)
    {
        const dtMeshTile* tile = nullptr;
        const dtPoly* poly = nullptr;
        if (dtStatusFailed(mesh->getTileAndPolyByRef(polys[i], &tile, &poly)) || poly->getType() != DT_POLYTYPE_OFFMESH_CONNECTION)
            continue;
        float start[3], end[3];
        if (dtStatusFailed(mesh->getOffMeshConnectionPolyEndPoints(polys[i - 1], polys[i], start, end)))
            return false;
        data.m_StartPos = Vector3f(start);
        data.m_EndPos = Vector3f(end);
        SetOffMeshLinkDataFlags(data, polys[i]);
        return true;
    }
    return false;
}

void NavMeshAgent::ActivateCurrentOffMeshLink(bool activated)
{
    if (!IsOnOffMeshLink())
        return;
    const dtPolyRef ref = AgentCrowd()->getAgentAnimation(m_AgentHandle)->polyRef;
    const dtNavMesh* mesh = GetNavMeshManager().GetInternalNavMesh();
    unsigned short flags = 0;
    if (mesh == nullptr || dtStatusFailed(mesh->getOffMeshPoly4thVertFlags(ref, &flags)))
        return;
    if (flags & 4)
    {
        int instanceID = 0;
        mesh->getOffMeshLinkInstanceIDByRef(ref, &instanceID);
        if (OffMeshLink* link = dynamic_instanceID_cast<OffMeshLink*>(instanceID))
            link->SetActivated(activated);
        return;
    }
    if (NavMeshSettings* settings = GetNavMeshSettingsPtr())
        settings->ActivateOffMeshLink(ref, activated);
}

void NavMeshAgent::CompleteOffMeshLink()
{
    if (!InCrowdOrReport("CompleteOffMeshLink"))
        return;
    AgentCrowd()->completeOffMeshLink(m_AgentHandle);
}

void NavMeshAgent::SetLayerCost(unsigned int layer, float cost)
{
    if (!InCrowdOrReport("SetLayerCost"))
        return;
    if (layer >= (unsigned int)NavMeshLayers::kLayerCount)
    {
        ErrorString("Index out of bounds");
        return;
    }
    AgentCrowd()->updateAgentFilterCost(m_AgentHandle, int(layer), cost);
}

float NavMeshAgent::GetLayerCost(unsigned int layer) const
{
    if (!InCrowdOrReport("GetLayerCost"))
        return 0.0F;
    if (layer >= (unsigned int)NavMeshLayers::kLayerCount)
    {
        ErrorString("Index out of bounds");
        return 0.0F;
    }
    const dtCrowd* crowd = AgentCrowd();
    return crowd->getFilterForAgent(crowd->getAgent(m_AgentHandle))->getAreaCost(int(layer));
}

bool NavMeshAgent::Raycast(const Vector3f& target, NavMeshHit& hit)
{
    if (!InCrowdOrReport("Raycast"))
        return false;
    NavMesh* navMesh = SceneNavMesh();
    const dtCrowdAgent* agent = CrowdAgent();
    return navMesh != nullptr && navMesh->Raycast(Vector3f(agent->corridor.getPos()), target, hit, *AgentCrowd()->getFilterForAgent(agent));
}

bool NavMeshAgent::DistanceToEdge(NavMeshHit& hit)
{
    if (!InCrowdOrReport("DistanceToEdge"))
        return false;
    NavMesh* navMesh = SceneNavMesh();
    const dtCrowdAgent* agent = CrowdAgent();
    return navMesh != nullptr && navMesh->DistanceToEdge(Vector3f(agent->corridor.getPos()), hit, *AgentCrowd()->getFilterForAgent(agent));
}

bool NavMeshAgent::CalculatePolygonPath(const Vector3f& target, NavMeshPath& path)
{
    if (!InCrowdOrReport("CalculatePolygonPath"))
        return false;
    NavMesh* navMesh = SceneNavMesh();
    const dtCrowdAgent* agent = CrowdAgent();
    return navMesh != nullptr &&
           navMesh->CalculatePolygonPath(Vector3f(agent->corridor.getPos()), target, *AgentCrowd()->getFilterForAgent(agent), path) > 0;
}

unsigned int NavMeshAgent::GetCurrentPolygonMask() const
{
    const dtCrowdAgent* agent = CrowdAgent();
    const dtNavMeshQuery* query = AgentCrowd()->getNavMeshQuery();
    if (agent->state == DT_CROWDAGENT_STATE_OFFMESH)
        return query->getPolygonFlags(AgentCrowd()->getAgentAnimation(m_AgentHandle)->polyRef);
    const dtPolyRef first = agent->corridor.getFirstPoly();
    return first != 0 ? query->getPolygonFlags(first) : 0;
}

bool NavMeshAgent::SamplePathPosition(unsigned int mask, float maxDistance, NavMeshHit& hit)
{
    if (!InCrowdOrReport("SamplePathPosition"))
        return false;
    const dtCrowdAgent* agent = CrowdAgent();
    dtQueryFilter filter = *AgentCrowd()->getFilterForAgent(agent);
    filter.setIncludeFlags(filter.getIncludeFlags() & mask);
    if (agent->ncorners == 0 || maxDistance <= 0.0F)
    {
        hit = NavMeshHit();
        hit.position = Vector3f(agent->npos);
        hit.mask = GetCurrentPolygonMask();
        return false;
    }
    const Vector3f position(agent->corridor.getPos());
    if (!AgentCrowd()->getNavMeshQuery()->passFilter(agent->corridor.getFirstPoly(), &filter))
    {
        hit = NavMeshHit();
        hit.position = position;
        hit.mask = GetCurrentPolygonMask();
        hit.hit = 1;
        return true;
    }
    NavMesh* navMesh = SceneNavMesh();
    Vector3f start = position;
    float walked = 0.0F;
    for (int i = 0; i < agent->ncorners; ++i)
    {
        const Vector3f corner(&agent->cornerVerts[i * 3]);
        if (navMesh != nullptr && navMesh->Raycast(start, corner, hit, filter) && walked + hit.distance <= maxDistance)
        {
            hit.distance += walked;
            return true;
        }
        const float segment = NavDistance3(corner.GetPtr(), start.GetPtr());
        if (walked + segment > maxDistance)
        {
            const float t = (maxDistance - walked) / segment;
            hit.position = start * (1.0F - t) + corner * t;
            hit.normal = Vector3f(0.0F, 0.0F, 0.0F);
            hit.distance = maxDistance;
            hit.mask = AgentCrowd()->getNavMeshQuery()->getPolygonFlags(agent->cornerPolys[i]);
            hit.hit = 0;
            return false;
        }
        start = corner;
        walked += segment;
    }
    return false;
}
