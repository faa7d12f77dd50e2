// Directional cascades: the split tables, no cascade when the shadow range ends before the near plane,
// the tile layout of two and four cascades, the stable fit's square of twice the sphere radius, and a
// camera moved by less than a texel leaving the stable light camera where it was.

#include <cmath>

#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Shadows/ShadowCascades.h"
#include "Runtime/Textures/RenderBufferManager.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Tests/Runtime/Camera/Shadows/ShadowTestSupport.h"

TEST(ShadowCascadeSplits, DistancesAndPercentagesOfOneTwoAndFourCascades)
{
    struct Case
    {
        float nearPlane, farPlane;
        int count;
        float distances[5];
        float percentages[5];
    } cases[] = {
        {0.3F, 150.0F, 4, {0.3F, 10.28F, 30.24F, 70.16F, 150.0F}, {0.0F, 0.0666667F, 0.2F, 0.466667F, 1.0F}},
        {1.0F, 100.0F, 2, {1.0F, 34.0F, 100.0F, 110.0F, 121.0F}, {0.0F, 0.333333F, 1.0F, 1.1F, 1.21F}},
        {1.0F, 50.0F, 1, {1.0F, 50.0F, 55.0F, 60.5F, 66.55F}, {0.0F, 1.0F, 1.1F, 1.21F, 1.331F}},
    };
    for (const Case& c : cases)
    {
        float distances[5], percentages[5];
        CalculatePSSMDistances(c.nearPlane, c.farPlane, c.count, distances, percentages);
        for (int i = 0; i < 5; ++i)
        {
            EXPECT_NEAR(c.distances[i], distances[i], 0.01F) << c.count << " cascades, distance " << i;
            EXPECT_NEAR(c.percentages[i], percentages[i], 1e-5F) << c.count << " cascades, percentage " << i;
        }
    }
}

class ShadowCascadeTest : public ShadowGLTest
{
protected:
    Light& DownwardLight() { return MakeLight(kLightDirectional, Vector3f(0, 10, 0), AxisAngleToQuaternion(Vector3f(1, 0, 0), 0.9F)); }
    void Fit(Camera& camera, Light& light, int count, int cascade, int tile, ShadowCascadeInfo& out)
    {
        SetupCull(camera);
        m_Data.splitCount = count;
        CalculatePSSMDistances(camera.GetNear(), m_Cull.shadowDistance, count, m_Data.splitDistances, m_Data.splitPercentages);
        SetupDirectionalLightShadowCamera(m_Data, light, cascade, tile, tile, m_Casters, m_Receivers, *light.QueryTransform(), out);
    }
    const MinMaxAABB m_Casters{Vector3f(-3, 0, 0), Vector3f(3, 2, 6)};
    const MinMaxAABB m_Receivers{Vector3f(-10, -1, -5), Vector3f(10, 1, 30)};
};

TEST_F(ShadowCascadeTest, NoCascadeWhenTheShadowRangeEndsBeforeTheNearPlane)
{
    Quality().shadowDistance = 3.0F;
    for (int projection : {0, 1})
    {
        Quality().shadowProjection = projection;
        Camera& camera = MakeCamera(Vector3f(0, 1, -8));
        camera.SetNear(5.0F);
        Light& light = DownwardLight();
        ShadowCascadeInfo info;
        Fit(camera, light, 1, 0, 256, info);
        EXPECT_FALSE(info.enabled) << "projection " << projection;
        EXPECT_TRUE(info.shadowMatrix.IsIdentity()) << "projection " << projection;
    }
}

TEST_F(ShadowCascadeTest, StableFitIsASquareOfTwiceTheSphereRadius)
{
    Quality().shadowProjection = 1;
    Camera& camera = MakeCamera(Vector3f(0, 1, -8), AxisAngleToQuaternion(Vector3f(0, 1, 0), 0.3F));
    Light& light = DownwardLight();
    float previousRadius = 0.0F;
    for (int k = 0; k < 4; ++k)
    {
        ShadowCascadeInfo info;
        Fit(camera, light, 4, k, 512, info);
        ASSERT_TRUE(info.enabled) << "cascade " << k;
        const float width = 2.0F / info.projectionMatrix.Get(0, 0);
        const float height = 2.0F / info.projectionMatrix.Get(1, 1);
        EXPECT_NEAR(2.0F * info.outerSphereRadius, width, 1e-3F * width) << "cascade " << k;
        EXPECT_NEAR(width, height, 1e-3F * width) << "cascade " << k;
        EXPECT_GT(info.outerSphereRadius, previousRadius) << "farther cascades are larger";
        previousRadius = info.outerSphereRadius;
    }
}

TEST_F(ShadowCascadeTest, CameraMovedByLessThanATexelLeavesTheLightCamera)
{
    Quality().shadowProjection = 1;
    Light& light = DownwardLight();
    const Vector3f lightX = light.QueryTransform()->TransformDirection(Vector3f(1, 0, 0));
    const Vector3f start(0.37F, 1.0F, -8.0F);
    Camera& camera = MakeCamera(start);
    const int tile = 512;
    ShadowCascadeInfo before;
    Fit(camera, light, 1, 0, tile, before);
    ASSERT_TRUE(before.enabled);
    const float texel = 2.0F * before.outerSphereRadius / float(tile);

    // From any place inside a texel, a quarter texel one way or the other stays inside it.
    int unchanged = 0;
    for (float step : {0.25F, -0.25F})
    {
        camera.QueryTransform()->SetPosition(start + lightX * (step * texel));
        ShadowCascadeInfo after;
        Fit(camera, light, 1, 0, tile, after);
        bool same = true;
        for (int i = 0; i < 16; ++i)
            same = same && std::fabs(before.lightMatrix.GetPtr()[i] - after.lightMatrix.GetPtr()[i]) <= 1e-4F &&
                   std::fabs(before.projectionMatrix.GetPtr()[i] - after.projectionMatrix.GetPtr()[i]) <= 1e-5F;
        unchanged += same ? 1 : 0;
    }
    EXPECT_GE(unchanged, 1);

    // Three and a half texels away the light camera has moved by whole texels along its x axis.
    camera.QueryTransform()->SetPosition(start + lightX * (3.5F * texel));
    ShadowCascadeInfo moved;
    Fit(camera, light, 1, 0, tile, moved);
    const float shift = Dot(moved.lightMatrix.GetPosition() - before.lightMatrix.GetPosition(), lightX) / texel;
    EXPECT_NEAR(std::round(shift), shift, 1e-2F);
    EXPECT_GE(std::round(shift), 3.0F);
    EXPECT_LE(std::round(shift), 4.0F);
}

TEST_F(ShadowCascadeTest, CascadesDrawIntoTheirTiles)
{
    struct Case
    {
        int cascades;
        int columns, rows;
    } cases[] = {{1, 1, 1}, {2, 2, 1}, {4, 2, 2}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.cascades) + " cascades");
        Quality().shadowCascades = c.cascades;
        Quality().shadowProjection = 1;
        Camera& camera = MakeCamera(Vector3f(0, 1, -8));
        Light& light = DownwardLight();
        Nerin::GameObject& caster = MakeQuadCaster(MakeMaterial(CasterShader()), Vector3f(0, 0.5F, 0), Quaternionf::identity, 30.0F);
        SetupCull(camera);
        Matrix4x4f matrices[4];
        RenderTexture* map = RenderMap(light, m_Receivers, matrices);
        ASSERT_NE(nullptr, map);
        EXPECT_EQ(c.cascades, m_Data.splitCount);
        const int width = map->GetWidth(), height = map->GetHeight();
        EXPECT_EQ(c.cascades == 2 ? width / 2 : width, height);
        const int tileWidth = width / c.columns, tileHeight = height / c.rows;
        // The last tile drawn is the last cascade's, inset by one texel with a single cascade.
        int viewport[4];
        GetGfxDevice().GetViewport(viewport);
        const int last = c.cascades - 1;
        const int inset = c.cascades == 1 ? 1 : 0;
        EXPECT_EQ((last % c.columns) * tileWidth + inset, viewport[0]);
        EXPECT_EQ((last / c.columns) * tileHeight + inset, viewport[1]);
        EXPECT_EQ(tileWidth - 2 * inset, viewport[2]);
        EXPECT_EQ(tileHeight - 2 * inset, viewport[3]);
        // Each cascade's matrix maps its sphere's centre into the middle of its tile.
        for (int k = 0; k < c.cascades; ++k)
        {
            const Vector3f centre(m_Data.splitSpheres[k][0], m_Data.splitSpheres[k][1], m_Data.splitSpheres[k][2]);
            const Vector3f uvz = matrices[k].MultiplyPoint3(centre);
            const float u0 = float(k % c.columns) / float(c.columns), v0 = float(k / c.columns) / float(c.rows);
            EXPECT_NEAR(u0 + 0.5F / float(c.columns), uvz.x, 0.02F) << "cascade " << k;
            EXPECT_NEAR(v0 + 0.5F / float(c.rows), uvz.y, 0.02F) << "cascade " << k;
            EXPECT_GT(m_Data.splitSpheres[k][3], 0.0F) << "cascade " << k;
        }
        for (int k = c.cascades; k < 4; ++k)
            EXPECT_EQ(0.0F, matrices[k].Get(0, 0)) << "unused matrix " << k << " is zeroed";
        GetRenderBufferManager().ReleaseTempBuffer(map);
        DestroyObjectHighLevel(&caster, true);
        DestroyObjectHighLevel(camera.GetGameObjectPtr(), true);
        DestroyObjectHighLevel(light.GetGameObjectPtr(), true);
    }
}
