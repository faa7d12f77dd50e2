// libFuzzer entry over loading a cell visibility block and querying what loads, from a camera the input's
// last bytes place, with its region asked about a box; seed it with blocks the baker writes. An input
// starting with 'S' is the seven counts (a byte each, kept small) and then the block's words after its
// header, padded with zeros to the size the counts need: such blocks pass the size checks, so that the
// fuzzer reaches what lies inside them. A crash, a hang or a sanitizer report is a finding; refusals
// are not.

#include <cstdint>
#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/OcclusionKit/OcclusionKit.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    float place[6] = {1.0F, 1.0F, 1.0F, 0.5F, 0.5F, 0.5F};
    if (size >= sizeof(place))
        std::memcpy(place, data + size - sizeof(place), sizeof(place));
    std::vector<uint8_t> shaped;
    if (size >= 8 && data[0] == 'S')
    {
        uint32_t counts[7];
        for (int i = 0; i < 7; ++i)
            counts[i] = data[1 + i] % (i == 3 ? 17u : 9u);
        const uint64_t words = 10 + counts[0] + counts[1] + 10ull * counts[2] + uint64_t(counts[3]) * ((counts[0] + counts[3] + 31) / 32) +
                               (counts[3] + 1) + counts[4] + (counts[4] + 1) + (counts[5] + 1) + counts[6];
        shaped.assign(size_t(words) * 4, 0);
        const uint32_t header[10] = {0x4256434Eu, 1, uint32_t(words * 4), counts[0], counts[1], counts[2], counts[3], counts[4], counts[5], counts[6]};
        std::memcpy(shaped.data(), header, sizeof(header));
        std::memcpy(shaped.data() + sizeof(header), data + 8, std::min(size - 8, shaped.size() - sizeof(header)));
        data = shaped.data();
        size = shaped.size();
    }
    std::string why;
    OcclusionKit& kit = GetOcclusionKit();
    OcclusionData* loaded = kit.LoadFromBuffer(data, size, why);
    if (loaded == nullptr)
        return 0;
    OcclusionQuery* query = kit.CreateQuery(*loaded);
    std::vector<uint32_t> gates(loaded->GetGateStateSize() / 4 + 1, 0x55555555u);
    OcclusionGateStates states(gates.data(), loaded->GetGateStateSize());
    query->SetGateStates(&states);
    std::vector<int> indices(size_t(loaded->GetObjectCount()) + 1);
    OcclusionIndexList list(indices.data(), loaded->GetObjectCount());
    alignas(16) static unsigned char regionMemory[kOcclusionRegionBytes];
    OcclusionRegion* region = kit.InitRegion(regionMemory, sizeof(regionMemory));
    Matrix4x4f projection, view;
    projection.SetPerspective(60.0F, 1.0F, 0.3F, 100.0F);
    view.SetTranslate(Vector3f(-place[0], -place[1], -place[2]));
    OcclusionCamera camera;
    camera.Set(projection * view, Vector3f(place[0], place[1], place[2]));
    query->SetVisibilityRegionOutput(region);
    query->QueryCameraVisibility(1, list, camera);
    query->SetVisibilityRegionOutput(nullptr);
    if (region != nullptr)
        region->IsAABBVisible(Vector3f(place[3], place[4], place[5]), Vector3f(place[3] + 1.0F, place[4] + 1.0F, place[5] + 1.0F));
    kit.DestroyQuery(query);
    kit.FreeData(loaded);
    return 0;
}
