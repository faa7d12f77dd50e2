#include "Runtime/Interfaces/IDynamics2DManager.h"
#include "Runtime/Interfaces/IGUILayers.h"
#include "Runtime/Interfaces/IMeshRendering.h"
#include "Runtime/Interfaces/INavMeshManager.h"
#include "Runtime/Interfaces/IShadowMaps.h"
#include "Runtime/Interfaces/ITerrainManager.h"

namespace
{
IDynamics2DManager* s_Dynamics2DManager = nullptr;
INavMeshManager* s_NavMeshManager = nullptr;
ITerrainManager* s_TerrainManager = nullptr;
IMeshRendering* s_MeshRendering = nullptr;
IShadowMaps* s_ShadowMaps = nullptr;
IGUILayers* s_GUILayers = nullptr;
}

IDynamics2DManager* GetIDynamics2DManager() { return s_Dynamics2DManager; }
void SetIDynamics2DManager(IDynamics2DManager* manager) { s_Dynamics2DManager = manager; }
INavMeshManager* GetINavMeshManager() { return s_NavMeshManager; }
void SetINavMeshManager(INavMeshManager* manager) { s_NavMeshManager = manager; }
ITerrainManager* GetITerrainManager() { return s_TerrainManager; }
void SetITerrainManager(ITerrainManager* manager) { s_TerrainManager = manager; }
IMeshRendering* GetIMeshRendering() { return s_MeshRendering; }
void SetIMeshRendering(IMeshRendering* rendering) { s_MeshRendering = rendering; }
IShadowMaps* GetIShadowMaps() { return s_ShadowMaps; }
void SetIShadowMaps(IShadowMaps* shadowMaps) { s_ShadowMaps = shadowMaps; }
IGUILayers* GetIGUILayers() { return s_GUILayers; }
void SetIGUILayers(IGUILayers* layers) { s_GUILayers = layers; }
