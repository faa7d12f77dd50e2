#pragma once
// The terrain fuzz targets' readers: one stored terrain data record read by the native, the swapped or
// the safe reader (with the current type tree), picked by `kind` modulo 3.

#include <cstddef>
#include <cstdint>

#include "Runtime/PersistentManager/TransferUtility.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Terrain/TerrainData.h"

template<class Reader>
inline void ReadTerrainWith(TerrainData& data, const uint8_t* bytes, size_t size, TransferInstructionFlags flags)
{
    MemoryCacheReader cacher(bytes, size);
    Reader reader;
    CachedReader& cache = reader.Init(flags);
    cache.InitRead(cacher, 0, size);
    data.VirtualRedirectTransfer(reader);
    cache.End();
}

inline void SafeReadTerrain(TerrainData& data, const uint8_t* bytes, size_t size)
{
    TypeTree tree;
    GenerateTypeTree(data, tree, kNoTransferInstructionFlags);
    MemoryCacheReader cacher(bytes, size);
    SafeBinaryRead reader;
    CachedReader& cache = reader.Init(tree, 0, size, kNoTransferInstructionFlags);
    cache.InitRead(cacher, 0, size);
    data.VirtualRedirectTransfer(reader);
    cache.End();
}

inline void ReadTerrain(TerrainData& data, int kind, const uint8_t* bytes, size_t size)
{
    switch (kind % 3)
    {
        case 0: ReadTerrainWith<StreamedBinaryRead<false>>(data, bytes, size, kNoTransferInstructionFlags); break;
        case 1: ReadTerrainWith<StreamedBinaryRead<true>>(data, bytes, size, kFlagSwapBytes); break;
        default: SafeReadTerrain(data, bytes, size); break;
    }
}
