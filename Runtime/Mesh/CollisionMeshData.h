#pragma once
// The cooked physics meshes of one mesh: the triangle mesh (for concave mesh colliders) and the convex
// hull, each cooked once, on first request or, for meshes whose usage flags ask for it (4 triangles,
// 2 convex), on the loading thread. Between a threaded load and the mesh's awake on the main thread a
// slot holds the cooked stream with the cooking's result instead; the awake turns a good stream into a
// kit mesh and drops a failed one, leaving the slot empty. A change of the mesh's vertices or indices
// (or an awake that is not from a file) while something is cooked marks the record dirty: the cooked
// meshes stay and are still handed out, and colliders that care cook privately. Kit meshes belong to the
// record and are released through the kit that made them.
//
// Extraction and cooking (ExtractFromMesh, CreateTriangleMeshStream) are pure and run on any thread;
// everything that touches the kit runs on the main thread.

#include <cstdint>
#include <memory>

#include "Runtime/Math/Vector3.h"
#include "Runtime/PhysicsKit/PhysicsKit.h"
#include "Runtime/Utilities/dynamic_array.h"

class Matrix4x4f;
class Mesh;
class MemoryStream;

class CollisionMeshData
{
public:
    CollisionMeshData();
    ~CollisionMeshData();
    CollisionMeshData(const CollisionMeshData&) = delete;
    CollisionMeshData& operator=(const CollisionMeshData&) = delete;

    // Positions, triangles (strips turned into lists) and the remap of the mesh's vertices, welded.
    // False without vertices (silently), for a mesh whose vertex data is not in memory, one with a
    // position that is not finite or one with a submesh that is not made of triangles (with an error).
    static bool ExtractFromMesh(const Mesh& mesh, dynamic_array<Vector3f>& vertices, dynamic_array<uint16_t>& triangles,
                                dynamic_array<uint16_t>& remap);

    // Main thread: the cached variant, cooked on first use (null, and tried again next time, on failure).
    physkit::TriangleMeshHandle GetSharedNxMesh(Mesh& mesh);
    physkit::ConvexMeshHandle GetSharedNxConvexMesh(Mesh& mesh);

    void AwakeFromLoadThreaded(Mesh& mesh);
    void AwakeFromLoad(int awakeMode);
    void VertexDataHasChanged();
    void Cleanup();

    bool IsDirty() const { return m_Dirty; }
    bool HasTriangleMesh() const { return bool(m_TriangleMesh); }
    bool HasConvexMesh() const { return bool(m_ConvexMesh); }
    // Streams waiting for the main-thread awake.
    bool HasPendingStreams() const { return m_TriangleStream != nullptr || m_ConvexStream != nullptr; }

private:
    bool IsOccupied() const;
    // Drops the handles of meshes made by a kit that is no longer the current one.
    void ForgetMeshesOfOtherKits();

    physkit::ConvexMeshHandle m_ConvexMesh;
    physkit::TriangleMeshHandle m_TriangleMesh;
    // The kit that made the meshes; they are released only through it.
    physkit::PhysicsKit* m_Kit = nullptr;
    std::unique_ptr<MemoryStream> m_ConvexStream;
    std::unique_ptr<MemoryStream> m_TriangleStream;
    bool m_ConvexStreamCooked = false;
    bool m_TriangleStreamCooked = false;
    bool m_Dirty = false;
};

// Extracts, places (the 3x3 part of `matrix` when transformType is not 0; flipped windings for odd
// negative scale) and cooks one variant into the stream; the cooking's result.
bool CreateTriangleMeshStream(const Mesh& mesh, bool convex, const Matrix4x4f& matrix, int transformType, physkit::Stream& stream);
// Cooks into a stream of its own and makes the kit mesh from it; the caller owns the result, null when
// cooking failed or there is no kit. The handle of the variant not asked for stays null.
struct CookedPhysicsMesh
{
    physkit::TriangleMeshHandle triangleMesh;
    physkit::ConvexMeshHandle convexMesh;
    explicit operator bool() const { return bool(triangleMesh) || bool(convexMesh); }
};
CookedPhysicsMesh CreateNxTriangleMesh(const Mesh& mesh, bool convex, const Matrix4x4f& matrix, int transformType);
