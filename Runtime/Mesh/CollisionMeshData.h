#pragma once
// The cooked physics meshes of one mesh. The physics kit is not part of this build, so there is never a
// cooked mesh: the change notices do nothing and the shared meshes are none.

class Mesh;

class CollisionMeshData
{
public:
    // The mesh's vertices or indices changed; cooked meshes become stale.
    void VertexDataHasChanged() {}
    void AwakeFromLoadThreaded(Mesh&) {}
    void AwakeFromLoad(int) {}
    // Releases the cooked meshes.
    void Cleanup() {}
    // The cooked triangle and convex meshes (kit objects), or null.
    void* GetSharedNxMesh(Mesh&) { return nullptr; }
    void* GetSharedNxConvexMesh(Mesh&) { return nullptr; }
};
