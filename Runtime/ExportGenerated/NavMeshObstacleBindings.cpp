// NavMeshObstacleBindings binding file: the obstacle's size and velocity; a null or destroyed obstacle
// raises a null-reference exception.

#include "Runtime/ExportGenerated/BindingObjectResolution.h"
#include "Runtime/ExportGenerated/BindingTable.h"
#include "Runtime/ExportGenerated/NavMeshObstacleBindings.bindings.h"
#include "Runtime/NavMesh/NavMeshObstacle.h"

namespace
{
    NavMeshObstacle& ObstacleOf(ScriptingObjectPtr self) { return ResolveBindingObjectOrRaise<NavMeshObstacle>(self); }
}

static float NavMeshObstacle_Get_Custom_PropHeight(ScriptingObjectPtr self) { return ObstacleOf(self).GetHeight(); }
static void NavMeshObstacle_Set_Custom_PropHeight(ScriptingObjectPtr self, float value) { ObstacleOf(self).SetHeight(value); }
static float NavMeshObstacle_Get_Custom_PropRadius(ScriptingObjectPtr self) { return ObstacleOf(self).GetRadius(); }
static void NavMeshObstacle_Set_Custom_PropRadius(ScriptingObjectPtr self, float value) { ObstacleOf(self).SetRadius(value); }
static void NavMeshObstacle_CUSTOM_INTERNAL_get_velocity(ScriptingObjectPtr self, Vector3f& value) { value = ObstacleOf(self).GetVelocity(); }
static void NavMeshObstacle_CUSTOM_INTERNAL_set_velocity(ScriptingObjectPtr self, const Vector3f& value) { ObstacleOf(self).SetVelocity(value); }

NERIN_BINDING_FILE(NavMeshObstacleBindings)
