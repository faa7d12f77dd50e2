// The renderer core: lightmap indices and the lazily refreshed placement.

#include "Tests/Runtime/Camera/CameraTestSupport.h"

TEST(BaseRenderer, LightmapIndices)
{
    struct Case
    {
        int stored;
        int read;
        bool forRendering;
        bool forShadows;
        bool error;
    };
    const Case cases[] = {
        {-1, -1, false, false, false}, {255, -1, false, false, false}, {300, -1, false, false, true}, {-2, -1, false, false, true},
        {254, 254, false, true, false}, {0, 0, true, true, false},       {253, 253, true, true, false},
    };
    TestRenderer renderer;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.stored);
        LogCapture log;
        renderer.SetLightmapIndexIntNoDirty(c.stored);
        EXPECT_EQ(c.read, renderer.GetLightmapIndexInt());
        EXPECT_EQ(c.forRendering, renderer.IsLightmappedForRendering());
        EXPECT_EQ(c.forShadows, renderer.IsLightmappedForShadows());
        EXPECT_EQ(c.error ? 1 : 0, log.Count("Lightmap index must be less than 256"));
    }
}

TEST(BaseRenderer, PlacementIsRefreshedOnceAfterEachChange)
{
    TestRenderer renderer(AABB(Vector3f(1, 2, 3), Vector3f(1, 1, 1)));
    EXPECT_EQ(Vector4f(1, 1, 0, 0), renderer.m_LightmapTilingOffset);
    EXPECT_TRUE(renderer.m_CastShadows && renderer.m_ReceiveShadows);
    AABB bounds;
    renderer.GetWorldAABB(bounds);
    renderer.GetLocalAABB(bounds);
    EXPECT_EQ(1, renderer.m_Updates);
    EXPECT_EQ(Vector3f(1, 2, 3), renderer.GetTransformInfo().worldAABB.m_Center);
    renderer.m_TransformDirty = true;
    renderer.GetWorldAABB(bounds);
    renderer.GetWorldAABB(bounds);
    EXPECT_EQ(2, renderer.m_Updates);
}
