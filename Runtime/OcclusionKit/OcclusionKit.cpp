#include "Runtime/OcclusionKit/OcclusionKit.h"

#include <new>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/OcclusionKit/CellVisibilityData.h"
#include "Runtime/OcclusionKit/CellVisibilityQuery.h"

namespace
{
class PlayerOcclusionKit : public OcclusionKit
{
public:
    OcclusionData* LoadFromBuffer(const void* bytes, size_t byteCount, std::string& whyRefused) override
    {
        return CellVisibilityData::Load(bytes, byteCount, whyRefused);
    }
    void FreeData(OcclusionData* data) override
    {
        CellVisibilityData* cells = static_cast<CellVisibilityData*>(data);
        NERIN_DELETE(cells, kMemPVS);
    }
    OcclusionQuery* CreateQuery(const OcclusionData& data) override
    {
        return NERIN_NEW(CellVisibilityQuery, kMemPVS)(static_cast<const CellVisibilityData&>(data));
    }
    void DestroyQuery(OcclusionQuery* query) override
    {
        CellVisibilityQuery* cells = static_cast<CellVisibilityQuery*>(query);
        NERIN_DELETE(cells, kMemPVS);
    }
    OcclusionRegion* InitRegion(void* memory, size_t byteSize) override
    {
        static_assert(sizeof(CellVisibilityRegion) <= kOcclusionRegionBytes, "the region fits its memory");
        return memory != nullptr && byteSize >= sizeof(CellVisibilityRegion) ? new (memory) CellVisibilityRegion() : nullptr;
    }
};

PlayerOcclusionKit s_PlayerKit;
OcclusionKit* s_Kit = &s_PlayerKit;
} // namespace

OcclusionKit& GetOcclusionKit()
{
    return *s_Kit;
}

void SetOcclusionKit(OcclusionKit* kit)
{
    s_Kit = kit != nullptr ? kit : &s_PlayerKit;
}
