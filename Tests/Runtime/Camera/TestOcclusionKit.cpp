#include "Tests/Runtime/Camera/TestOcclusionKit.h"

#include <new>

#include "Runtime/Geometry/Intersection.h"

namespace
{
    class TestRegion : public OcclusionRegion
    {
    public:
        explicit TestRegion(const AABB& volume) : m_Volume(volume) {}
        bool IsAABBVisible(const Vector3f& minimum, const Vector3f& maximum) const override
        {
            const AABB box((minimum + maximum) * 0.5F, (maximum - minimum) * 0.5F);
            return IntersectAABBAABBInclusive(box, m_Volume);
        }

    private:
        AABB m_Volume;
    };

    class TestQuery : public OcclusionQuery
    {
    public:
        TestQuery(TestOcclusionKit& kit, const TestOcclusionData& data) : m_Kit(kit), m_Data(data) {}
        void SetGateStates(const OcclusionGateStates* states) override { m_Gates = states; }
        void SetVisibilityRegionOutput(OcclusionRegion* region) override { m_Region = region; }
        void QueryCameraVisibility(uint32_t flags, OcclusionIndexList& visible, const OcclusionCamera& camera) override
        {
            ++m_Kit.queryRuns;
            m_Kit.lastFlags = flags;
            m_Kit.lastCamera = camera;
            visible.Clear();
            for (int index : m_Kit.visibleObjects)
            {
                const int gate = m_Data.objects[size_t(index)].gate;
                if (gate >= 0 && (m_Gates == nullptr || !m_Gates->GetState(gate)))
                    continue;
                visible.Push(index);
            }
            // The test region keeps nothing but its volume, which the kit gave it when it was made.
            (void)m_Region;
        }
        bool SupportsFrustumCulling() const override { return m_Kit.frustumCulled; }

    private:
        TestOcclusionKit& m_Kit;
        const TestOcclusionData& m_Data;
        const OcclusionGateStates* m_Gates = nullptr;
        OcclusionRegion* m_Region = nullptr;
    };
}

OcclusionQuery* TestOcclusionKit::CreateQuery(const OcclusionData& data)
{
    ++queriesMade;
    return new TestQuery(*this, static_cast<const TestOcclusionData&>(data));
}

void TestOcclusionKit::DestroyQuery(OcclusionQuery* query)
{
    ++queriesDestroyed;
    delete query;
}

OcclusionRegion* TestOcclusionKit::InitRegion(void* memory, size_t byteSize)
{
    if (byteSize < sizeof(TestRegion))
        return nullptr;
    return new (memory) TestRegion(visibleVolume);
}
