// libFuzzer entry over the mesh reader: the input is one stored mesh record, read in native and in
// swapped byte order, in the current and the older layout; the first byte picks the combination. What
// drawing does with a loaded mesh follows: recalculated normals, the copy a non-uniform scale draws and
// the combination static batching makes.

#include <cstddef>
#include <cstdint>

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/EventManager.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mesh/MeshCombiner.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

namespace
{
bool Setup()
{
    AddMeshClassesToRegistry();
    StartObjectModel(kObjectModelClassesOnly);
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
    DestroySingleObject(combined);
    DestroySingleObject(scaled);
    DestroySingleObject(mesh);
    return 0;
}
