// libFuzzer entry over the mesh reader: the input is one stored mesh record, read in native and in
// swapped byte order, in the current and the older layout; the first byte picks the combination.

#include <cstddef>
#include <cstdint>

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/EventManager.h"
#include "Runtime/Mesh/Mesh.h"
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
    DestroySingleObject(mesh);
    return 0;
}
