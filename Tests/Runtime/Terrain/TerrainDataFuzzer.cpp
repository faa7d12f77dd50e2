// libFuzzer entry over the terrain data reader: the input is one stored terrain data record, read by the
// native, the swapped or the safe reader (with the current type tree), awakened as a file load or as a
// threaded one (basemap and detail atlas made on the loading thread); the first byte picks both: modulo
// 3 the reader, and the threaded awake when its third is odd. What a loaded terrain is used for next
// follows: height and normal queries, the postponed level of detail and a full error refresh. Seeds are
// the reference script's fixtures, a mode byte before each:
//   /usr/bin/python3 terrain_reference.py stored '<' [key=value]...   (prefix 0x00, or 0x02 for the safe reader)
//   /usr/bin/python3 terrain_reference.py stored '>' [key=value]...   (prefix 0x01)
// (add 3 to a prefix for the threaded awake).

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Modules/EngineModule.h"
#include "Runtime/PersistentManager/PersistentManager.h"
#include "Runtime/Player/PlayerModule.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainModule.h"
#include "Runtime/Textures/Texture2D.h"
#include "Tests/Runtime/Terrain/TerrainFuzzRead.h"

namespace
{
const EngineModule* const kModules[] = {&kPlayerModule, &kTerrainModule};

bool Setup()
{
    SetEngineModules(kModules);
    StartObjectModel(kObjectModelClassesOnly);
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    static bool s_Ready = Setup();
    (void)s_Ready;
    if (size < 1)
        return 0;
    TerrainData* data = CreateObjectFromCode<TerrainData>(kDefaultAwakeFromLoad);
    ReadTerrain(*data, bytes[0], bytes + 1, size - 1);
    if ((bytes[0] / 3) & 1)
    {
        data->AwakeFromLoadThreaded();
        data->AwakeFromLoad(kDidLoadThreadedAwakeFromLoad);
    }
    else
        data->AwakeFromLoad(kDidLoadFromDisk);
    Heightmap& heightmap = data->GetHeightmap();
    for (float u : {-0.5F, 0.0F, 0.37F, 1.0F, 2.0F})
    {
        heightmap.GetInterpolatedHeight(u, 1.0F - u);
        heightmap.GetInterpolatedNormal(u, u);
        heightmap.GetSteepness(u, 0.5F);
    }
    const int last = heightmap.GetMipLevels();
    heightmap.GetBounds(0, 0, last);
    heightmap.GetMaximumHeightError(0, 0, last);
    const float value = 0.5F;
    heightmap.SetHeights(1, 1, 1, 1, &value, true);
    std::vector<int> changed;
    heightmap.RecomputeInvalidPatches(changed);
    heightmap.SetSize(Vector3f(100.0F, 30.0F, 100.0F));
    // Alphamaps are assets of their own; the ones the awakening made go with the run, so that runs do not
    // pile them up until the fuzzer's memory limit.
    for (const PPtr<Texture2D>& alphamap : data->GetSplatDatabase().GetAlphaTextures())
        if (Texture2D* texture = alphamap)
            DestroySingleObject(texture);
    DestroySingleObject(data);
    return 0;
}
