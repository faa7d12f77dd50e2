#pragma once
// An occlusion kit for the tests, behind the same operations as any other: its data is a list of baked
// objects (user ID, and the gate that hides it, or -1) and of gates (user ID). A query returns the objects
// of a given visible list, in that order, except those whose gate is closed; its region sees exactly the
// boxes that intersect the given visible volume. The kit counts what it made and freed.

#include <vector>

#include "Runtime/OcclusionKit/OcclusionKit.h"
#include "Runtime/Geometry/AABB.h"

class TestOcclusionData : public OcclusionData
{
public:
    struct Object
    {
        int32_t userID;
        int gate;
    };
    std::vector<Object> objects;
    std::vector<int32_t> gateUserIDs;

    size_t GetSize() const override { return 16 + objects.size() * 8 + gateUserIDs.size() * 4; }
    int GetObjectCount() const override { return int(objects.size()); }
    int32_t GetObjectUserID(int index) const override { return objects[size_t(index)].userID; }
    int GetGateCount() const override { return int(gateUserIDs.size()); }
    int32_t GetGateUserID(int index) const override { return gateUserIDs[size_t(index)]; }
};

class TestOcclusionKit : public OcclusionKit
{
public:
    OcclusionData* LoadFromBuffer(const void*, size_t, std::string&) override { return nullptr; }
    void FreeData(OcclusionData*) override {}
    OcclusionQuery* CreateQuery(const OcclusionData& data) override;
    void DestroyQuery(OcclusionQuery* query) override;
    OcclusionRegion* InitRegion(void* memory, size_t byteSize) override;

    // What the next queries report.
    std::vector<int> visibleObjects;
    bool frustumCulled = false;
    // Boxes outside the baked data are visible when they intersect this one.
    AABB visibleVolume = AABB(Vector3f(0, 0, 0), Vector3f(1e9F, 1e9F, 1e9F));

    int queriesMade = 0;
    int queriesDestroyed = 0;
    int queryRuns = 0;
    OcclusionCamera lastCamera;
    uint32_t lastFlags = 0;
};
