// NavMeshBindings binding file: the navigation mesh's queries over the level's mesh (with the script's
// layer mask as the filter; without a mesh they answer the fallback hits and false), the navigation
// layers, the mesh export, the off-mesh link record and component.

#include <cmath>
#include <limits>

#include "Runtime/ExportGenerated/NavMeshBindingSupport.h"
#include "Runtime/ExportGenerated/NavMeshBindings.bindings.h"
#include "Runtime/NavigationKit/NavNode.h"
#include "Runtime/ExportGenerated/BindingObjectResolution.h"
#include "Runtime/ExportGenerated/BindingTable.h"
#include "Runtime/ExportGenerated/GraphicsBindingSupport.h"
#include "Runtime/ExportGenerated/NativeRecordHolder.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/NavMesh/NavMesh.h"
#include "Runtime/NavMesh/NavMeshLayers.h"
#include "Runtime/NavMesh/NavMeshPath.h"
#include "Runtime/NavMesh/NavMeshSettings.h"
#include "Runtime/NavMesh/NavMeshTypes.h"
#include "Runtime/NavMesh/OffMeshLink.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"

namespace
{
    const float kNoHit = std::numeric_limits<float>::infinity();

    NavMesh* LevelNavMesh()
    {
        NavMeshSettings* settings = GetNavMeshSettingsPtr();
        return settings != nullptr ? settings->GetNavMesh() : nullptr;
    }

    void MissedHit(NavMeshHit& hit)
    {
        hit.position = Vector3f(kNoHit, kNoHit, kNoHit);
        hit.normal = Vector3f(0.0F, 0.0F, 0.0F);
        hit.distance = kNoHit;
        hit.hit = 0;
    }

    OffMeshLink& LinkOf(ScriptingObjectPtr self) { return ResolveBindingObjectOrRaise<OffMeshLink>(self); }
}

NavMeshPath& NavMeshPathOfHolder(ScriptingObjectPtr path)
{
    NavMeshPath* record = path != nullptr ? static_cast<NavMeshPath*>(GetNativeRecordFromHolder(path)) : nullptr;
    if (record == nullptr)
        RaiseNullException("(null)");
    return *record;
}

static ScriptingObjectPtr OffMeshLinkData_CUSTOM_GetOffMeshLinkInternal(ScriptingObjectPtr, int instanceID)
{
    OffMeshLink* link = dynamic_instanceID_cast<OffMeshLink*>(instanceID);
    return link != nullptr ? ObjectToScriptingObjectImpl(link) : nullptr;
}

static bool NavMesh_CUSTOM_INTERNAL_CALL_Raycast(const Vector3f& source, const Vector3f& target, NavMeshHit& hit, int mask)
{
    NavMesh* navMesh = LevelNavMesh();
    if (navMesh == nullptr)
    {
        hit.position = target;
        hit.normal = Vector3f(0.0F, 0.0F, 0.0F);
        hit.distance = Magnitude(target - source);
        hit.hit = 0;
        return false;
    }
    return navMesh->Raycast(source, target, hit, dtQueryFilter::createFilterForIncludeFlags((unsigned int)mask));
}

static bool NavMesh_CUSTOM_INTERNAL_CALL_CalculatePathInternal(const Vector3f& source, const Vector3f& target, int mask, ScriptingObjectPtr path)
{
    NavMesh* navMesh = LevelNavMesh();
    if (navMesh == nullptr)
        return false;
    NavMeshPath& record = NavMeshPathOfHolder(path);
    return navMesh->CalculatePolygonPath(source, target, dtQueryFilter::createFilterForIncludeFlags((unsigned int)mask), record) > 0;
}

static bool NavMesh_CUSTOM_INTERNAL_CALL_FindClosestEdge(const Vector3f& position, NavMeshHit& hit, int mask)
{
    NavMesh* navMesh = LevelNavMesh();
    if (navMesh == nullptr)
    {
        MissedHit(hit);
        return false;
    }
    return navMesh->DistanceToEdge(position, hit, dtQueryFilter::createFilterForIncludeFlags((unsigned int)mask));
}

static bool NavMesh_CUSTOM_INTERNAL_CALL_SamplePosition(const Vector3f& position, NavMeshHit& hit, float maxDistance, int mask)
{
    NavMesh* navMesh = LevelNavMesh();
    if (navMesh == nullptr)
    {
        MissedHit(hit);
        return false;
    }
    return navMesh->SamplePosition(position, hit, dtQueryFilter::createFilterForIncludeFlags((unsigned int)mask), maxDistance);
}

static void NavMesh_CUSTOM_SetLayerCost(int layer, float cost)
{
    if (NavMeshLayers* layers = GetNavMeshLayersPtr())
        layers->SetLayerCost((unsigned int)layer, cost);
}

static float NavMesh_CUSTOM_GetLayerCost(int layer)
{
    NavMeshLayers* layers = GetNavMeshLayersPtr();
    return layers != nullptr ? layers->GetLayerCost((unsigned int)layer) : 0.0F;
}

static int NavMesh_CUSTOM_GetNavMeshLayerFromName(ScriptingStringPtr name)
{
    NavMeshLayers* layers = GetNavMeshLayersPtr();
    return layers != nullptr ? int(layers->GetNavMeshLayerFromName(ScriptingStringToCpp(name))) : -1;
}

// The player has no off-mesh links to add or restore: both are for the authoring tool.
static void NavMesh_CUSTOM_AddOffMeshLinks() {}
static void NavMesh_CUSTOM_RestoreNavMesh() {}

static void NavMesh_CUSTOM_Triangulate(ScriptingArrayPtr& vertices, ScriptingArrayPtr& indices)
{
    NavMesh::Triangulation triangulation;
    if (NavMesh* navMesh = LevelNavMesh())
        navMesh->Triangulate(triangulation);
    CommonScriptingClasses* common = BindingCommonClasses();
    if (common == nullptr)
        return;
    vertices = CreateBindingValueArray<Vector3f>(common->vector3, int(triangulation.vertices.size()), triangulation.vertices.data());
    indices = CreateBindingValueArray<int32_t>(common->int_32, int(triangulation.indices.size()), triangulation.indices.data());
}

static bool OffMeshLink_Get_Custom_PropActivated(ScriptingObjectPtr self) { return LinkOf(self).GetActivated(); }
static void OffMeshLink_Set_Custom_PropActivated(ScriptingObjectPtr self, bool value) { LinkOf(self).SetActivated(value); }
static bool OffMeshLink_Get_Custom_PropOccupied(ScriptingObjectPtr self) { return LinkOf(self).GetOccupied(); }
static float OffMeshLink_Get_Custom_PropCostOverride(ScriptingObjectPtr self) { return LinkOf(self).GetCostOverride(); }
static void OffMeshLink_Set_Custom_PropCostOverride(ScriptingObjectPtr self, float value) { LinkOf(self).SetCostOverride(value); }

NERIN_BINDING_FILE(NavMeshBindings)
