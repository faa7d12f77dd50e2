// NavMeshAgentBindings binding file: the agent's steering, path state, links, layer costs, queries and
// settings. A null or destroyed agent raises a null-reference exception; so does a null path object
// ("(null)"). Getters of the stored settings read them without a call.

#include "Runtime/ExportGenerated/BindingObjectResolution.h"
#include "Runtime/ExportGenerated/BindingTable.h"
#include "Runtime/ExportGenerated/NavMeshAgentBindings.bindings.h"
#include "Runtime/ExportGenerated/NavMeshBindingSupport.h"
#include "Runtime/NavMesh/NavMeshAgent.h"
#include "Runtime/NavMesh/NavMeshPath.h"
#include "Runtime/NavMesh/NavMeshTypes.h"

namespace
{
    NavMeshAgent& AgentOf(ScriptingObjectPtr self) { return ResolveBindingObjectOrRaise<NavMeshAgent>(self); }
}

static bool NavMeshAgent_CUSTOM_INTERNAL_CALL_SetDestination(ScriptingObjectPtr self, const Vector3f& target) { return AgentOf(self).SetDestination(target); }
static void NavMeshAgent_CUSTOM_INTERNAL_get_destination(ScriptingObjectPtr self, Vector3f& value) { value = AgentOf(self).GetDestination(); }
static void NavMeshAgent_CUSTOM_INTERNAL_set_destination(ScriptingObjectPtr self, const Vector3f& value) { AgentOf(self).SetDestination(value); }
static void NavMeshAgent_CUSTOM_INTERNAL_get_velocity(ScriptingObjectPtr self, Vector3f& value) { value = AgentOf(self).GetVelocity(); }
static void NavMeshAgent_CUSTOM_INTERNAL_set_velocity(ScriptingObjectPtr self, const Vector3f& value) { AgentOf(self).SetVelocity(value); }
static void NavMeshAgent_CUSTOM_INTERNAL_get_nextPosition(ScriptingObjectPtr self, Vector3f& value) { value = AgentOf(self).GetNextPosition(); }
static void NavMeshAgent_CUSTOM_INTERNAL_set_nextPosition(ScriptingObjectPtr self, const Vector3f& value) { AgentOf(self).SetInternalAgentPosition(value); }
static void NavMeshAgent_CUSTOM_INTERNAL_get_steeringTarget(ScriptingObjectPtr self, Vector3f& value) { value = AgentOf(self).GetNextCorner(); }
static void NavMeshAgent_CUSTOM_INTERNAL_get_desiredVelocity(ScriptingObjectPtr self, Vector3f& value) { value = AgentOf(self).GetDesiredVelocity(); }
static float NavMeshAgent_Get_Custom_PropRemainingDistance(ScriptingObjectPtr self) { return AgentOf(self).GetRemainingDistance(); }
static bool NavMeshAgent_Get_Custom_PropIsOnOffMeshLink(ScriptingObjectPtr self) { return AgentOf(self).IsOnOffMeshLink(); }
static void NavMeshAgent_CUSTOM_ActivateCurrentOffMeshLink(ScriptingObjectPtr self, bool activated) { AgentOf(self).ActivateCurrentOffMeshLink(activated); }
static OffMeshLinkData NavMeshAgent_CUSTOM_GetCurrentOffMeshLinkDataInternal(ScriptingObjectPtr self)
{
    OffMeshLinkData data;
    AgentOf(self).GetCurrentOffMeshLinkData(data);
    return data;
}
static OffMeshLinkData NavMeshAgent_CUSTOM_GetNextOffMeshLinkDataInternal(ScriptingObjectPtr self)
{
    OffMeshLinkData data;
    AgentOf(self).GetNextOffMeshLinkData(data);
    return data;
}
static void NavMeshAgent_CUSTOM_CompleteOffMeshLink(ScriptingObjectPtr self) { AgentOf(self).CompleteOffMeshLink(); }
static bool NavMeshAgent_Get_Custom_PropHasPath(ScriptingObjectPtr self) { return AgentOf(self).HasPath(); }
static bool NavMeshAgent_Get_Custom_PropPathPending(ScriptingObjectPtr self) { return AgentOf(self).PathPending(); }
static bool NavMeshAgent_Get_Custom_PropIsPathStale(ScriptingObjectPtr self) { return AgentOf(self).IsPathStale(); }
static int NavMeshAgent_Get_Custom_PropPathStatus(ScriptingObjectPtr self) { return AgentOf(self).GetPathStatus(); }
// Outside the crowd there is no corridor: the transform's position answers.
static void NavMeshAgent_CUSTOM_INTERNAL_get_pathEndPosition(ScriptingObjectPtr self, Vector3f& value) { value = AgentOf(self).GetEndPositionOfCurrentPath(); }
static bool NavMeshAgent_CUSTOM_INTERNAL_CALL_Warp(ScriptingObjectPtr self, const Vector3f& position) { return AgentOf(self).Warp(position); }
static void NavMeshAgent_CUSTOM_INTERNAL_CALL_Move(ScriptingObjectPtr self, const Vector3f& offset) { AgentOf(self).Move(offset); }
static void NavMeshAgent_CUSTOM_Stop(ScriptingObjectPtr self, bool stopUpdates) { AgentOf(self).Stop(stopUpdates); }
static void NavMeshAgent_CUSTOM_Resume(ScriptingObjectPtr self) { AgentOf(self).Resume(); }
static void NavMeshAgent_CUSTOM_ResetPath(ScriptingObjectPtr self) { AgentOf(self).ResetPath(); }
static bool NavMeshAgent_CUSTOM_SetPath(ScriptingObjectPtr self, ScriptingObjectPtr path)
{
    NavMeshAgent& agent = AgentOf(self);
    return agent.SetPath(NavMeshPathOfHolder(path));
}
static void NavMeshAgent_CUSTOM_CopyPathTo(ScriptingObjectPtr self, ScriptingObjectPtr path)
{
    NavMeshAgent& agent = AgentOf(self);
    agent.CopyPath(NavMeshPathOfHolder(path));
}
static bool NavMeshAgent_CUSTOM_FindClosestEdge(ScriptingObjectPtr self, NavMeshHit& hit) { return AgentOf(self).DistanceToEdge(hit); }
static bool NavMeshAgent_CUSTOM_INTERNAL_CALL_Raycast(ScriptingObjectPtr self, const Vector3f& target, NavMeshHit& hit) { return AgentOf(self).Raycast(target, hit); }
static bool NavMeshAgent_CUSTOM_INTERNAL_CALL_CalculatePathInternal(ScriptingObjectPtr self, const Vector3f& target, ScriptingObjectPtr path)
{
    NavMeshAgent& agent = AgentOf(self);
    return agent.CalculatePolygonPath(target, NavMeshPathOfHolder(path));
}
static bool NavMeshAgent_CUSTOM_SamplePathPosition(ScriptingObjectPtr self, int mask, float maxDistance, NavMeshHit& hit)
{
    return AgentOf(self).SamplePathPosition((unsigned int)mask, maxDistance, hit);
}
static void NavMeshAgent_CUSTOM_SetLayerCost(ScriptingObjectPtr self, int layer, float cost) { AgentOf(self).SetLayerCost((unsigned int)layer, cost); }
static float NavMeshAgent_CUSTOM_GetLayerCost(ScriptingObjectPtr self, int layer) { return AgentOf(self).GetLayerCost((unsigned int)layer); }
static float NavMeshAgent_Get_Custom_PropStoppingDistance(ScriptingObjectPtr self) { return AgentOf(self).GetStoppingDistance(); }
static void NavMeshAgent_Set_Custom_PropStoppingDistance(ScriptingObjectPtr self, float value) { AgentOf(self).SetStoppingDistance(value); }
static float NavMeshAgent_Get_Custom_PropBaseOffset(ScriptingObjectPtr self) { return AgentOf(self).GetBaseOffset(); }
static void NavMeshAgent_Set_Custom_PropBaseOffset(ScriptingObjectPtr self, float value) { AgentOf(self).SetBaseOffset(value); }
static bool NavMeshAgent_Get_Custom_PropAutoTraverseOffMeshLink(ScriptingObjectPtr self) { return AgentOf(self).GetAutoTraverseOffMeshLink(); }
static void NavMeshAgent_Set_Custom_PropAutoTraverseOffMeshLink(ScriptingObjectPtr self, bool value) { AgentOf(self).SetAutoTraverseOffMeshLink(value); }
static bool NavMeshAgent_Get_Custom_PropAutoBraking(ScriptingObjectPtr self) { return AgentOf(self).GetAutoBraking(); }
static void NavMeshAgent_Set_Custom_PropAutoBraking(ScriptingObjectPtr self, bool value) { AgentOf(self).SetAutoBraking(value); }
static bool NavMeshAgent_Get_Custom_PropAutoRepath(ScriptingObjectPtr self) { return AgentOf(self).GetAutoRepath(); }
static void NavMeshAgent_Set_Custom_PropAutoRepath(ScriptingObjectPtr self, bool value) { AgentOf(self).SetAutoRepath(value); }
static int NavMeshAgent_Get_Custom_PropWalkableMask(ScriptingObjectPtr self) { return int(AgentOf(self).GetWalkableMask()); }
static void NavMeshAgent_Set_Custom_PropWalkableMask(ScriptingObjectPtr self, int value) { AgentOf(self).SetWalkableMask(uint32_t(value)); }
static float NavMeshAgent_Get_Custom_PropSpeed(ScriptingObjectPtr self) { return AgentOf(self).GetSpeed(); }
static void NavMeshAgent_Set_Custom_PropSpeed(ScriptingObjectPtr self, float value) { AgentOf(self).SetSpeed(value); }
static float NavMeshAgent_Get_Custom_PropAngularSpeed(ScriptingObjectPtr self) { return AgentOf(self).GetAngularSpeed(); }
static void NavMeshAgent_Set_Custom_PropAngularSpeed(ScriptingObjectPtr self, float value) { AgentOf(self).SetAngularSpeed(value); }
static float NavMeshAgent_Get_Custom_PropAcceleration(ScriptingObjectPtr self) { return AgentOf(self).GetAcceleration(); }
static void NavMeshAgent_Set_Custom_PropAcceleration(ScriptingObjectPtr self, float value) { AgentOf(self).SetAcceleration(value); }
static bool NavMeshAgent_Get_Custom_PropUpdatePosition(ScriptingObjectPtr self) { return AgentOf(self).GetUpdatePosition(); }
static void NavMeshAgent_Set_Custom_PropUpdatePosition(ScriptingObjectPtr self, bool value) { AgentOf(self).SetUpdatePosition(value); }
static bool NavMeshAgent_Get_Custom_PropUpdateRotation(ScriptingObjectPtr self) { return AgentOf(self).GetUpdateRotation(); }
static void NavMeshAgent_Set_Custom_PropUpdateRotation(ScriptingObjectPtr self, bool value) { AgentOf(self).SetUpdateRotation(value); }
static float NavMeshAgent_Get_Custom_PropRadius(ScriptingObjectPtr self) { return AgentOf(self).GetRadius(); }
static void NavMeshAgent_Set_Custom_PropRadius(ScriptingObjectPtr self, float value) { AgentOf(self).SetRadius(value); }
static float NavMeshAgent_Get_Custom_PropHeight(ScriptingObjectPtr self) { return AgentOf(self).GetHeight(); }
static void NavMeshAgent_Set_Custom_PropHeight(ScriptingObjectPtr self, float value) { AgentOf(self).SetHeight(value); }
static int NavMeshAgent_Get_Custom_PropObstacleAvoidanceType(ScriptingObjectPtr self) { return AgentOf(self).GetObstacleAvoidanceType(); }
static void NavMeshAgent_Set_Custom_PropObstacleAvoidanceType(ScriptingObjectPtr self, int value) { AgentOf(self).SetObstacleAvoidanceType(value); }
static int NavMeshAgent_Get_Custom_PropAvoidancePriority(ScriptingObjectPtr self) { return AgentOf(self).GetAvoidancePriority(); }
static void NavMeshAgent_Set_Custom_PropAvoidancePriority(ScriptingObjectPtr self, int value) { AgentOf(self).SetAvoidancePriority(value); }

NERIN_BINDING_FILE(NavMeshAgentBindings)
