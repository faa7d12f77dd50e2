// Level selection of the LOD group manager: masks and fades per distance, bias, first usable level,
// forced levels, cross-fading and the removal of groups.

#include "Runtime/Camera/LODGroup.h"
#include "Runtime/Camera/LODGroupManager.h"
#include "Runtime/Camera/LODUtility.h"
#include "Tests/Runtime/Camera/CameraTestSupport.h"

class LODGroupManagerTest : public CameraTest
{
protected:
    // Levels of heights 0.6, 0.3 and 0.1, world size 1, at the origin.
    LODGroup& MakeGroup(float transitionHeight = 0.0F, const Vector3f& position = Vector3f(0, 0, 0))
    {
        LODGroup& group = AddComponent<LODGroup>(MakeGameObject("Group", position));
        group.SetScreenRelativeTransitionHeight(transitionHeight);
        LODGroup::LODArray levels(3);
        levels[0].screenRelativeHeight = 0.6F;
        levels[1].screenRelativeHeight = 0.3F;
        levels[2].screenRelativeHeight = 0.1F;
        group.SetLODArray(levels);
        return group;
    }
    // A perspective view of 60 degrees from `distance` in front of the origin.
    void Select(float distance, int index, uint8_t& mask, float& fade)
    {
        CullingParameters parameters = PerspectiveParameters(60.0F);
        parameters.lodPosition = Vector3f(0, 0, -distance);
        GetLODGroupManager().CalculateLODMasks(parameters);
        mask = GetLODGroupManager().GetLODMask(index);
        fade = GetLODGroupManager().GetLODFade(index);
    }
};

TEST_F(LODGroupManagerTest, DistanceBiasAndFirstLevelChooseTheLevel)
{
    LODGroup& group = MakeGroup();
    const int index = group.GetLODGroupManagerIndex();
    ASSERT_EQ(1, index);
    LODGroupManager& manager = GetLODGroupManager();
    struct Case
    {
        const char* name;
        float bias;
        int maximumLevel;
        float distance;
        int mask;
        float fade;
    };
    const Case cases[] = {
        {"distance 1: level 0", 1, 0, 1, 1, 1},
        {"distance 2: level 1", 1, 0, 2, 2, 1},
        {"distance 6: level 2", 1, 0, 6, 4, 1},
        {"distance 10: beyond every level", 1, 0, 10, 0, 0},
        {"bias 2 at distance 2: level 0", 2, 0, 2, 1, 1},
        {"first usable level 1 at distance 1", 1, 1, 1, 2, 1},
        {"first usable level 3: nothing", 1, 3, 1, 0, 0},
        {"first usable level 3 at distance 6", 1, 3, 6, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        manager.SetLODBias(c.bias);
        manager.SetMaximumLODLevel(c.maximumLevel);
        uint8_t mask;
        float fade;
        Select(c.distance, index, mask, fade);
        EXPECT_EQ(c.mask, int(mask));
        EXPECT_FLOAT_EQ(c.fade, fade);
    }
    EXPECT_FLOAT_EQ(1.0F / 0.6F, manager.GetSelectionData(index).lodDistances[0]);
    EXPECT_FLOAT_EQ(100.0F, manager.GetSelectionData(index).maxDistanceSqr);
}

TEST_F(LODGroupManagerTest, AForcedMaskHoldsAtEveryDistance)
{
    LODGroup& group = MakeGroup();
    const int index = group.GetLODGroupManagerIndex();
    ForceLODLevel(group, 2);
    for (float distance : {0.5F, 6.0F, 50.0F})
    {
        uint8_t mask;
        float fade;
        Select(distance, index, mask, fade);
        EXPECT_EQ(4, int(mask)) << distance;
        EXPECT_FLOAT_EQ(1.0F, fade);
    }
    ForceLODLevel(group, -1);
    uint8_t mask;
    float fade;
    Select(50.0F, index, mask, fade);
    EXPECT_EQ(0, int(mask));

    LogCapture log;
    ForceLODLevel(group, 3);
    EXPECT_EQ(1, log.Count("SetLODs: Attempting to force a LOD outside the number available LODs"));
    GetLODGroupManager().GetSelectionData(index).forceLODMask = 4;
    GetLODGroupManager().ClearAllForceLODMask();
    EXPECT_EQ(0, GetLODGroupManager().GetSelectionData(index).forceLODMask);
}

TEST_F(LODGroupManagerTest, TransitionBandCrossFadesTwoLevels)
{
    LODGroup& group = MakeGroup(0.05F);
    const int index = group.GetLODGroupManagerIndex();
    LODGroupManager& manager = GetLODGroupManager();
    EXPECT_NEAR(1.0F / 0.55F - 1.0F / 0.6F, manager.GetSelectionData(index).fadeDistance, 1e-5F);
    uint8_t mask;
    float fade;
    Select(1.4F, index, mask, fade);
    EXPECT_EQ(3, int(mask));
    EXPECT_NEAR(0.33F, fade, 0.005F);
    EXPECT_NEAR(0.33F, manager.CalculateLODFade(uint32_t(index), 0b001), 0.005F);
    EXPECT_NEAR(0.67F, manager.CalculateLODFade(uint32_t(index), 0b010), 0.005F);
    // Renderers in both levels, in no group, or in a group that does not fade are not faded.
    EXPECT_FLOAT_EQ(0.999F, manager.CalculateLODFade(uint32_t(index), 0b011));
    EXPECT_FLOAT_EQ(0.999F, manager.CalculateLODFade(uint32_t(index), 0));
    EXPECT_FLOAT_EQ(0.999F, manager.CalculateLODFade(99, 0b001));
    Select(1.0F, index, mask, fade);
    EXPECT_EQ(1, int(mask));
    EXPECT_FLOAT_EQ(0.999F, manager.CalculateLODFade(uint32_t(index), 0b001));
}

TEST_F(LODGroupManagerTest, OrthographicViewsUseTheOrthographicSize)
{
    LODGroup& group = MakeGroup();
    const int index = group.GetLODGroupManagerIndex();
    struct Case
    {
        float orthoSize;
        int mask;
    };
    // f = 2 * size: level i while 1 / height_i > f.
    const Case cases[] = {{0.5F, 1}, {1.0F, 2}, {4.0F, 4}, {6.0F, 0}};
    for (const Case& c : cases)
    {
        CullingParameters parameters = PerspectiveParameters();
        parameters.isOrthographic = true;
        parameters.orthoSize = c.orthoSize;
        parameters.lodPosition = Vector3f(0, 0, -1000);  // distance does not matter
        GetLODGroupManager().CalculateLODMasks(parameters);
        EXPECT_EQ(c.mask, int(GetLODGroupManager().GetLODMask(index))) << c.orthoSize;
    }
}

TEST_F(LODGroupManagerTest, RemovingAGroupMovesTheLastOneAndRewritesItsNodes)
{
    LODGroup& first = MakeGroup();
    MakeGroup();
    LODGroup& last = MakeGroup();
    TestRendererComponent& renderer = MakeRendererComponent("R");
    ASSERT_TRUE(renderer.AddToScene());
    LODGroup::LODArray levels = last.GetLODArray();
    levels[1].renderers.push_back(LODGroup::LODRenderer{PPtr<Object>(renderer.GetInstanceID())});
    last.SetLODArray(levels);
    ASSERT_EQ(3, last.GetLODGroupManagerIndex());
    EXPECT_EQ(3u, scene().GetRendererNode(renderer.GetSceneHandle()).lodGroup);

    first.SetEnabled(false);
    EXPECT_EQ(1, last.GetLODGroupManagerIndex());
    EXPECT_EQ(1u, scene().GetRendererNode(renderer.GetSceneHandle()).lodGroup);
    EXPECT_EQ(0b010u, scene().GetRendererNode(renderer.GetSceneHandle()).lodIndexMask);
    EXPECT_EQ(&last, GetLODGroupManager().GetSelectionData(1).group);
    EXPECT_EQ(3u, GetLODGroupManager().GetLODGroupEntryCount());
}

TEST(LODSelectionFunctions, RelativeHeightAndDistance)
{
    CullingParameters parameters;
    parameters.lodFieldOfView = 60.0F;
    parameters.orthoSize = 2.0F;
    parameters.cameraPixelHeight = 100;
    EXPECT_NEAR(0.57735F, CalculateFOVHalfAngle(parameters), 1e-5F);
    EXPECT_NEAR(0.866F, DistanceToRelativeHeight(parameters, 1.0F, 1.0F), 1e-3F);
    EXPECT_FLOAT_EQ(5.0F, CalculateLODDistance(0.2F, 1.0F));
    float fudge[2];
    CalculateLODFudge(parameters, fudge);
    EXPECT_NEAR(1.1547F, fudge[0], 1e-4F);
    EXPECT_NEAR(0.011547F, fudge[1], 1e-6F);
    parameters.isOrthographic = true;
    EXPECT_FLOAT_EQ(0.25F, DistanceToRelativeHeight(parameters, 123.0F, 1.0F));
    CalculateLODFudge(parameters, fudge);
    EXPECT_FLOAT_EQ(4.0F, fudge[0]);
}
