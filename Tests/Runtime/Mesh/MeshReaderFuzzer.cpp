// libFuzzer entry over the mesh reader: the input is one stored mesh record, read in native and in
// swapped byte order, in the current and the older layout, awakened as a file load or as a threaded one
// (which cooks the collision variants the usage flags ask for); the first byte picks the combination.
// What drawing does with a loaded mesh follows: recalculated normals, the copy a non-uniform scale draws
// and the combination static batching makes; then what mesh colliders do: the shared triangle mesh and
// hull, and a private cook of the mirrored copy. Seeds are the layout scripts' fixtures, a mode byte
// before each (bit 0 swapped, bit 1 older layout, bit 2 threaded awake):
//   /usr/bin/python3 mesh_layout_bytes.py current <0..3> le|be   (prefix 0x00 or 0x04 for le, 0x01 or 0x05 for be)
//   /usr/bin/python3 mesh_layout_bytes.py older le|be            (prefix 0x02 or 0x06 for le, 0x03 or 0x07 for be)

#include <cstddef>
#include <cstdint>

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/EventManager.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mesh/MeshCombiner.h"
#include "Runtime/PersistentManager/PersistentManager.h"
#include "Runtime/PhysicsKit/PhysicsKit.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

namespace
{
bool Setup()
{
    AddMeshClassesToRegistry();
    StartObjectModel(kObjectModelClassesOnly);
    // The kit lives for the whole run: cooked meshes are made in it and released with their mesh.
    physkit::CreatePhysicsKit();
    return true;
}

template<class Reader>
void ReadWith(Mesh& mesh, const uint8_t* data, size_t size, TransferInstructionFlags flags)
{
    MemoryCacheReader cacher(data, size);
    Reader reader;
    CachedReader& cache = reader.Init(flags);
    cache.InitRead(cacher, 0, size);
    mesh.VirtualRedirectTransfer(reader);
    cache.End();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool s_Ready = Setup();
    (void)s_Ready;
    if (size < 1)
        return 0;
    const uint8_t mode = data[0];
    Mesh* mesh = CreateObjectFromCode<Mesh>();
    const TransferInstructionFlags flags = TransferInstructionFlags((mode & 2) ? kFlagFromOldMeshFormat : 0);
    if (mode & 1)
        ReadWith<StreamedBinaryRead<true>>(*mesh, data + 1, size - 1, TransferInstructionFlags(flags | kFlagSwapBytes));
    else
        ReadWith<StreamedBinaryRead<false>>(*mesh, data + 1, size - 1, flags);
    // What a loaded mesh is used for next: awakening, bounds and triangles.
    if (mode & 4)
    {
        mesh->AwakeFromLoadThreaded();
        mesh->AwakeFromLoad(kDidLoadThreadedAwakeFromLoad);
    }
    else
        mesh->AwakeFromLoad(kDidLoadFromDisk);
    mesh->RecalculateBounds();
    MeshIndexList triangles;
    mesh->GetTriangles(triangles);
    Matrix4x4f stretch;
    stretch.SetScale(Vector3f(1.0F, 2.0F, 3.0F));
    Mesh* scaled = CreateObjectFromCode<Mesh>();
    scaled->CopyTransformed(*mesh, stretch);
    CombineInstances instances(2);
    instances[0].mesh = mesh;
    instances[1].mesh = scaled;
    instances[1].matrix = stretch;
    Mesh* combined = CreateObjectFromCode<Mesh>();
    CombineMeshes(instances, *combined, true, true);
    mesh->RecalculateNormals();
    // Mesh colliders: the shared cooked variants, and a private cook of a mirrored, stretched copy.
    mesh->GetSharedNxMesh();
    mesh->GetSharedNxConvexMesh();
    Matrix4x4f mirror;
    mirror.SetScale(Vector3f(-1.0F, 2.0F, 1.0F));
    for (bool convex : {false, true})
    {
        const CookedPhysicsMesh cooked = CreateNxTriangleMesh(*mesh, convex, mirror, kNonUniformScaleTransform | kOddNegativeScaleTransform);
        if (physkit::PhysicsKit* kit = physkit::GetCurrentPhysicsKit())
        {
            if (cooked.triangleMesh)
                kit->ReleaseTriangleMesh(cooked.triangleMesh);
            if (cooked.convexMesh)
                kit->ReleaseConvexMesh(cooked.convexMesh);
        }
    }
    DestroySingleObject(combined);
    DestroySingleObject(scaled);
    DestroySingleObject(mesh);
    return 0;
}
