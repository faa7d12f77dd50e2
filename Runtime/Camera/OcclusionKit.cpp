#include "Runtime/Camera/OcclusionKit.h"

#include <new>

namespace
{
    // No library that reads baked blocks exists on this platform: nothing loads, so nothing is ever
    // queried. Its region, should one be asked for, sees every box.
    class AllVisibleRegion : public OcclusionRegion
    {
    public:
        bool IsAABBVisible(const Vector3f&, const Vector3f&) const override { return true; }
    };

    class PlayerOcclusionKit : public OcclusionKit
    {
    public:
        OcclusionData* LoadFromBuffer(const void*, size_t) override { return nullptr; }
        void FreeData(OcclusionData*) override {}
        OcclusionQuery* CreateQuery(const OcclusionData&) override { return nullptr; }
        void DestroyQuery(OcclusionQuery*) override {}
        OcclusionRegion* InitRegion(void* memory, size_t byteSize) override
        {
            static_assert(sizeof(AllVisibleRegion) <= kOcclusionRegionBytes, "the region fits its memory");
            return byteSize >= sizeof(AllVisibleRegion) ? new (memory) AllVisibleRegion() : nullptr;
        }
    };

    PlayerOcclusionKit s_PlayerKit;
    OcclusionKit* s_Kit = &s_PlayerKit;
}

OcclusionKit& GetOcclusionKit()
{
    return *s_Kit;
}

void SetOcclusionKit(OcclusionKit* kit)
{
    s_Kit = kit != nullptr ? kit : &s_PlayerKit;
}
