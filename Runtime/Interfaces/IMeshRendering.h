#pragma once
// What the libraries that build meshes of their own (text layouts, text meshes) ask of the renderer
// library: drawing one sub-mesh with the device's current matrices and bound pass, and handing a game
// object's mesh renderer the mesh it draws. While none is installed nothing is drawn and no renderer
// receives a mesh. Main thread.

#include "Runtime/Utilities/ServiceSlot.h"

class ChannelAssigns;
class Mesh;
namespace Nerin
{
class GameObject;
}

class IMeshRendering
{
public:
    virtual ~IMeshRendering() {}
    // Draws sub-mesh `subMeshIndex` of the mesh with the current device state.
    virtual void DrawMeshRaw(const ChannelAssigns& channels, Mesh& mesh, int subMeshIndex) = 0;
    // When the game object has a MeshRenderer (exactly that class), makes it draw `mesh`; else nothing.
    virtual void SetMeshRendererSharedMesh(Nerin::GameObject& gameObject, Mesh& mesh) = 0;
};

NERIN_SERVICE_ACCESSORS(IMeshRendering);
