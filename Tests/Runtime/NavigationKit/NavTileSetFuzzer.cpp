// libFuzzer entry over validation, byte-order conversion and loading of a tile set; seed it with the
// fixtures NavTileBaker.py writes. A crash or sanitizer report is a finding; refusals are not.

#include <cstdint>
#include <cstring>
#include <vector>

#include "Runtime/NavigationKit/NavMesh.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    std::vector<uint8_t> bytes(data, data + size);
    if (!bytes.empty() && (bytes[0] & 1))
        dtNavMeshSetToMachineEndian(bytes.data(), (int)bytes.size());
    if (dtStatusFailed(dtValidateTileSet(bytes.data(), (int)bytes.size())))
        return 0;
    dtNavMesh* mesh = dtAllocNavMesh();
    if (dtStatusSucceed(mesh->initTiles(bytes.data(), (int)bytes.size())))
        mesh->resetMutableState();
    dtFreeNavMesh(mesh);
    return 0;
}
