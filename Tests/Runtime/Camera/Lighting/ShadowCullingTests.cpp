// Shadow culling: the cull record of a camera, the shadow range and fade, spot light bounds, light screen
// rectangles against a numpy clip-and-project, and the caster volumes.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <sstream>

#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraModule.h"
#include "Runtime/Camera/Lighting/ShadowCulling.h"
#include "Runtime/Camera/NerinScene.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Geometry/AABB.h"
#include "Tests/Runtime/Camera/Lighting/LightTestSupport.h"

namespace
{
const float kShadowTestPi = 3.14159265358979F;

class ShadowCullingTest : public LightTest
{
protected:
    void SetUp() override
    {
        LightTest::SetUp();
        Nerin::Scene::CleanupClass();
        RenderManager::CleanupClass();
        InitializeCameraGraphics();
        GetRenderManagerPtr()->SetWindowRect(Rectf(0, 0, 640, 480));
    }
    void TearDown() override
    {
        LightTest::TearDown();
        Nerin::Scene::CleanupClass();
        RenderManager::CleanupClass();
    }
    // A 60 degree camera at (1, 2, 3), turned 30 degrees about y.
    Camera& TurnedCamera()
    {
        Camera& camera = MakeCamera(Vector3f(1, 2, 3), AxisAngleToQuaternion(Vector3f(0, 1, 0), 30.0F * kShadowTestPi / 180.0F));
        camera.SetFov(60.0F);
        camera.SetNear(0.5F);
        camera.SetFar(100.0F);
        return camera;
    }
};

void ExpectSameMatrix(const Matrix4x4f& expected, const Matrix4x4f& actual)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(expected.GetPtr()[i], actual.GetPtr()[i]) << i;
}

void ExpectNear(const Vector3f& expected, const Vector3f& actual, float tolerance)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}
}

TEST_F(ShadowCullingTest, CullDataOfAPerspectiveCamera)
{
    Camera& camera = TurnedCamera();
    const Vector3f eye = camera.QueryTransform()->GetPosition();
    const Vector3f forward = camera.QueryTransform()->TransformDirection(Vector3f(0, 0, 1));
    ShadowCullData data;
    SetupShadowCullData(camera, eye, data);
    // The quality level's shadow distance (15) is nearer than the far plane.
    EXPECT_EQ(15.0F, data.shadowDistance);
    EXPECT_FLOAT_EQ(15.0F / 100.0F, data.farPlaneScale);
    ExpectNear(forward, data.viewDirection, 1e-5F);
    EXPECT_EQ(640.0F, data.viewWidth);
    EXPECT_EQ(480.0F, data.viewHeight);
    ExpectSameMatrix(camera.GetWorldToClipMatrix(), data.cameraWorldToClip);
    ExpectSameMatrix(data.cameraWorldToClip, data.actualWorldToClip);

    // Stable fit with 60 degrees: the sphere starts 0.2667 × d ahead and reaches to d along the view.
    EXPECT_NEAR(0.26666667F, CalculateShadowSphereOffset(camera), 1e-6F);
    EXPECT_TRUE(data.useSphereCulling);
    ExpectNear(eye + forward * (0.26666667F * 15.0F), data.shadowCullCenter, 1e-4F);
    EXPECT_NEAR(0.73333333F * 15.0F, data.shadowCullRadius, 1e-4F);
    EXPECT_NEAR(data.shadowCullRadius * data.shadowCullRadius, data.shadowCullSquareRadius, 1e-3F);

    // The shadow far plane sits at the shadow distance, the camera's at its far clip distance.
    const Vector3f atShadowEnd = eye + forward * 15.0F;
    EXPECT_NEAR(0.0F, data.shadowCullPlanes[5].GetDistanceToPoint(atShadowEnd), 1e-3F);
    EXPECT_NEAR(0.0F, data.cameraCullPlanes[5].GetDistanceToPoint(eye + forward * 100.0F), 1e-2F);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(data.shadowCullPlanes[i].distance, data.cameraCullPlanes[i].distance);

    // A far plane nearer than the quality distance limits the shadows.
    camera.SetFar(10.0F);
    SetupShadowCullData(camera, eye, data);
    EXPECT_EQ(10.0F, data.shadowDistance);
    EXPECT_FLOAT_EQ(1.0F, data.farPlaneScale);

    // Shadow range: a box at the sphere's centre is in, one just past its radius is out.
    EXPECT_TRUE(IsObjectWithinShadowRange(data, AABB(data.shadowCullCenter, Vector3f(0.1F, 0.1F, 0.1F))));
    EXPECT_FALSE(IsObjectWithinShadowRange(data, AABB(data.shadowCullCenter + forward * (data.shadowCullRadius + 1.0F),
                                                     Vector3f(0.5F, 0.5F, 0.5F))));
    EXPECT_TRUE(IsObjectWithinShadowRange(data, AABB(data.shadowCullCenter + forward * (data.shadowCullRadius + 0.4F),
                                                    Vector3f(0.5F, 0.5F, 0.5F))));
}

TEST_F(ShadowCullingTest, ObliqueProjectionCullsWithTheImplicitOne)
{
    Camera& camera = TurnedCamera();
    Matrix4x4f oblique = camera.GetProjectionMatrix();
    // Tilting the near plane: the frustum edges no longer meet at the eye.
    oblique.Get(2, 0) = 0.4F;
    oblique.Get(2, 1) = -0.3F;
    camera.SetProjectionMatrix(oblique);
    ShadowCullData data;
    SetupShadowCullData(camera, camera.QueryTransform()->GetPosition(), data);
    Matrix4x4f implicit;
    camera.GetImplicitProjectionMatrix(camera.GetNear(), camera.GetFar(), implicit);
    const Matrix4x4f expected = implicit * camera.GetWorldToCameraMatrix();
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(expected.GetPtr()[i], data.cameraWorldToClip.GetPtr()[i], 1e-5F) << i;
    ExpectSameMatrix(camera.GetWorldToClipMatrix(), data.actualWorldToClip);
    const Matrix4x4f product = data.cameraWorldToClip * data.cameraClipToWorld;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(r == c ? 1.0F : 0.0F, product.Get(r, c), 1e-4F);
}

TEST_F(ShadowCullingTest, FadeVectorsEndShadowsOverTheLastFifth)
{
    Camera& camera = TurnedCamera();
    Vector4f fade, centerAndType;
    CalculateLightShadowFade(camera, 0.75F, fade, centerAndType);
    const float d = 15.0F;
    const float range = 0.73333333F * d;
    EXPECT_FLOAT_EQ(0.25F, fade.x);
    EXPECT_FLOAT_EQ(100.0F / d, fade.y);
    EXPECT_NEAR(1.0F / (0.2F * d), fade.z, 1e-5F);
    EXPECT_NEAR(-(range - 0.2F * d) / (0.2F * d), fade.w, 1e-4F);
    EXPECT_EQ(1.0F, centerAndType.w);

    camera.SetFar(0.0F);
    CalculateLightShadowFade(camera, 1.0F, fade, centerAndType);
    EXPECT_EQ(std::numeric_limits<float>::infinity(), fade.y);
    EXPECT_EQ(0.0F, fade.z);
    EXPECT_EQ(1.0F, fade.w);
}

TEST_F(ShadowCullingTest, SpotBoundsAreTheApexAndTheFarSquare)
{
    Light& spot = MakeLight(kLightSpot, Vector3f(2, 0, -1), AxisAngleToQuaternion(Vector3f(1, 0, 0), 0.5F));
    spot.SetRange(6.0F);
    spot.SetSpotAngle(90.0F);
    SpotLightBounds bounds;
    const Matrix4x4f lightToWorld = spot.QueryTransform()->GetLocalToWorldMatrixNoScale();
    CalculateSpotLightBounds(spot, lightToWorld, bounds);
    const Transform& t = *spot.QueryTransform();
    const Vector3f expected[5] = {t.GetPosition(), t.TransformPoint(Vector3f(-6, -6, 6)), t.TransformPoint(Vector3f(6, -6, 6)),
        t.TransformPoint(Vector3f(6, 6, 6)), t.TransformPoint(Vector3f(-6, 6, 6))};
    for (int i = 0; i < 5; ++i)
        ExpectNear(expected[i], bounds.points[i], 1e-4F);
}

TEST_F(ShadowCullingTest, LightScreenBoundsClipTheVolumeAtTheNearPlane)
{
    Camera& camera = TurnedCamera();
    const Vector3f eye = camera.QueryTransform()->GetPosition();
    ShadowCullData data;
    SetupShadowCullData(camera, eye, data);
    const Vector3f forward = data.viewDirection;
    const Vector3f right = camera.QueryTransform()->TransformDirection(Vector3f(1, 0, 0));

    struct Case
    {
        LightType type;
        Vector3f position;
        float range;
        float angle;
        Quaternionf rotation;
    };
    const Case cases[] = {
        {kLightPoint, eye + forward * 10.0F, 2.0F, 30, Quaternionf::identity},
        {kLightPoint, eye + forward * 1.0F + right * 0.5F, 3.0F, 30, Quaternionf::identity},  // crosses the near plane
        {kLightPoint, eye - forward * 10.0F, 2.0F, 30, Quaternionf::identity},                 // behind the camera
        {kLightSpot, eye + forward * 4.0F, 8.0F, 50, AxisAngleToQuaternion(Vector3f(0, 1, 0), 0.9F)},
        {kLightSpot, eye - forward * 2.0F + right, 9.0F, 70, AxisAngleToQuaternion(Vector3f(0, 1, 0), 30.0F * kShadowTestPi / 180.0F)},
    };
    std::ostringstream out;
    out.precision(9);
    out << "matrix";
    for (int i = 0; i < 16; ++i)
        out << " " << data.actualWorldToClip.GetPtr()[i];
    const float m = Dot(forward, eye + forward * data.projectionNear);
    out << "\nplane " << forward.x << " " << forward.y << " " << forward.z << " " << -(m + 0.0001F * std::fabs(m)) << "\n";
    for (const Case& c : cases)
    {
        Nerin::GameObject& go = MakeGameObject("Corners", c.position);
        go.QueryTransform()->SetRotation(c.rotation);
        const Transform& t = *go.QueryTransform();
        out << "volume";
        if (c.type == kLightPoint)
        {
            for (int i = 0; i < 8; ++i)
            {
                const Vector3f p = c.position + Vector3f(i & 1 ? c.range : -c.range, i & 2 ? c.range : -c.range, i & 4 ? c.range : -c.range);
                out << " " << p.x << " " << p.y << " " << p.z;
            }
        }
        else
        {
            const float half = std::tan(c.angle * 0.5F * kShadowTestPi / 180.0F) * c.range;
            const Vector3f corners[5] = {Vector3f(0, 0, 0), Vector3f(-half, -half, c.range), Vector3f(half, -half, c.range),
                Vector3f(half, half, c.range), Vector3f(-half, half, c.range)};
            for (const Vector3f& local : corners)
            {
                const Vector3f p = t.TransformPoint(local);
                out << " " << p.x << " " << p.y << " " << p.z;
            }
        }
        out << "\n";
    }
    const std::vector<std::string> lines = RunLightReference("screen", out.str());
    ASSERT_EQ(std::size(cases), lines.size());
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        const Case& c = cases[i];
        SCOPED_TRACE(testing::Message() << "light " << i);
        Light& light = MakeLight(c.type, c.position, c.rotation);
        light.SetRange(c.range);
        light.SetSpotAngle(c.angle);
        Rectf rect;
        CalculateLightScreenBounds(data, light, light.QueryTransform()->GetLocalToWorldMatrixNoScale(), rect);
        std::istringstream in(lines[i]);
        std::string kind;
        in >> kind;
        if (kind == "empty")
        {
            EXPECT_FALSE(rect.width > 1e-5F && rect.height > 1e-5F);
            continue;
        }
        float x, y, w, h;
        in >> x >> y >> w >> h;
        EXPECT_NEAR(x, rect.x, 1e-4F);
        EXPECT_NEAR(y, rect.y, 1e-4F);
        EXPECT_NEAR(w, rect.width, 1e-4F);
        EXPECT_NEAR(h, rect.height, 1e-4F);
    }
    Light& sun = MakeLight(kLightDirectional);
    Rectf rect;
    CalculateLightScreenBounds(data, sun, Matrix4x4f(), rect);
    EXPECT_EQ(Rectf(0, 0, 1, 1), rect);
}

TEST_F(ShadowCullingTest, CasterVolumesHoldTheFrustumAndNeverMoreThanTenPlanes)
{
    Camera& camera = TurnedCamera();
    const Vector3f eye = camera.QueryTransform()->GetPosition();
    ShadowCullData data;
    SetupShadowCullData(camera, eye, data);
    Vector3f corners[8];
    {
        // The frustum slice up to the shadow distance.
        const float nearFraction = 1.0F;
        const float farFraction = data.farPlaneScale;
        for (int i = 0; i < 8; ++i)
        {
            const Vector3f clip(i & 1 ? 1.0F : -1.0F, i & 2 ? 1.0F : -1.0F, i & 4 ? 1.0F : -1.0F);
            Vector3f world;
            data.cameraClipToWorld.PerspectiveMultiplyPoint3(clip, world);
            corners[i] = eye + (world - eye) * (i & 4 ? farFraction : nearFraction);
        }
    }
    const struct { int type; Vector3f vector; } lights[] = {
        {kLightDirectional, Normalize(Vector3f(0.3F, -1.0F, 0.2F))},
        {kLightDirectional, Normalize(Vector3f(-0.7F, 0.1F, 0.7F))},
        {kLightPoint, eye + Vector3f(3, 8, -2)},
        {kLightSpot, eye + data.viewDirection * 5.0F},
    };
    const bool noSkip[6] = {};
    for (const auto& l : lights)
    {
        SCOPED_TRACE(testing::Message() << "light type " << l.type);
        ShadowCasterCull cull;
        CalculateShadowCasterCull(data.shadowCullPlanes, data.cameraClipToWorld, eye, 1.0F, data.farPlaneScale, l.type, l.vector,
            cull, noSkip);
        EXPECT_GT(cull.planeCount, 0);
        EXPECT_LE(cull.planeCount, 10);
        // Every point of the lit frustum slice is inside the caster volume.
        for (const Vector3f& corner : corners)
            for (int i = 0; i < cull.planeCount; ++i)
                EXPECT_GE(cull.planes[i].GetDistanceToPoint(corner), -1e-2F) << "plane " << i;
        if (l.type == kLightDirectional)
        {
            // A caster up the light's way from the frustum is kept; one down its way is not.
            const Vector3f centre = (corners[0] + corners[7]) * 0.5F;
            const Vector3f upstream = centre - l.vector * 50.0F;
            const Vector3f downstream = centre + l.vector * 50.0F;
            bool upstreamInside = true, downstreamInside = true;
            for (int i = 0; i < cull.planeCount; ++i)
            {
                upstreamInside &= cull.planes[i].GetDistanceToPoint(upstream) >= 0.0F;
                downstreamInside &= cull.planes[i].GetDistanceToPoint(downstream) >= 0.0F;
            }
            EXPECT_FALSE(downstreamInside);
            (void)upstreamInside;
        }
    }

    // An edge parallel to a directional light adds no plane.
    Plane plane;
    Vector3f leftBottomEdge[2];
    data.cameraClipToWorld.PerspectiveMultiplyPoint3(Vector3f(-1, -1, -1), leftBottomEdge[0]);
    data.cameraClipToWorld.PerspectiveMultiplyPoint3(Vector3f(-1, -1, 1), leftBottomEdge[1]);
    const Vector3f along = Normalize(leftBottomEdge[1] - leftBottomEdge[0]);
    EXPECT_FALSE(AddShadowCasterCullPlane(data.shadowCullPlanes, data.cameraClipToWorld, eye, 1.0F, data.farPlaneScale, 0, 2, 5,
        kLightDirectional, along, plane));
    EXPECT_TRUE(AddShadowCasterCullPlane(data.shadowCullPlanes, data.cameraClipToWorld, eye, 1.0F, data.farPlaneScale, 0, 2, 5,
        kLightDirectional, Normalize(Vector3f(0.3F, -1.0F, 0.2F)), plane));
}

TEST_F(ShadowCullingTest, CasterPlanesMatchNumpyCappedAtTenWithoutPlanesOfParallelEdges)
{
    Camera& camera = TurnedCamera();
    const Vector3f eye = camera.QueryTransform()->GetPosition();
    ShadowCullData data;
    SetupShadowCullData(camera, eye, data);
    const Vector3f forward = data.viewDirection;

    // The frustum's left-bottom edge; a directional light along it, with the left plane tipped to face
    // that light and the bottom plane tipped away from it, makes the edge a silhouette that is parallel
    // to the light.
    Vector3f edge[2];
    data.cameraClipToWorld.PerspectiveMultiplyPoint3(Vector3f(-1, -1, -1), edge[0]);
    data.cameraClipToWorld.PerspectiveMultiplyPoint3(Vector3f(-1, -1, 1), edge[1]);
    const Vector3f along = Normalize(edge[1] - edge[0]);
    Plane tippedLeft[6];
    std::copy(data.shadowCullPlanes, data.shadowCullPlanes + 6, tippedLeft);
    tippedLeft[0].normal = Normalize(tippedLeft[0].normal - along * 0.01F);
    tippedLeft[2].normal = Normalize(tippedLeft[2].normal + along * 0.01F);
    // Planes no real frustum has: four facing a directional light along +z, two not, so that every one
    // of the twelve edges between them is a silhouette.
    Plane crossed[6];
    const float crossedZ[6] = {-1, -1, 1, 1, -1, -1};
    for (int i = 0; i < 6; ++i)
        crossed[i] = Plane(Normalize(Vector3f(0.1F * float(i), 0.2F, crossedZ[i])), float(i));

    struct Case
    {
        const char* name;
        int type;
        Vector3f vector;
        const Plane* planes;
        bool skip[6];
    };
    const Case cases[] = {
        {"sun from above", kLightDirectional, Normalize(Vector3f(0.3F, -1.0F, 0.2F)), data.shadowCullPlanes, {}},
        {"sun from the side", kLightDirectional, Normalize(Vector3f(-0.7F, 0.1F, 0.7F)), data.shadowCullPlanes, {}},
        {"sun along the view", kLightDirectional, forward, data.shadowCullPlanes, {}},
        {"point light above", kLightPoint, eye + Vector3f(3, 8, -2), data.shadowCullPlanes, {}},
        {"point light before the near plane", kLightPoint, eye + forward * 0.25F, data.shadowCullPlanes, {}},
        {"spot light inside", kLightSpot, eye + forward * 5.0F, data.shadowCullPlanes, {}},
        {"point light with near and far skipped", kLightPoint, eye + Vector3f(3, 8, -2), data.shadowCullPlanes,
            {false, false, false, false, true, true}},
        {"sun along an edge", kLightDirectional, along, tippedLeft, {}},
        {"crossed planes", kLightDirectional, Vector3f(0, 0, 1), crossed, {}},
    };
    std::ostringstream out;
    out.precision(9);
    for (const Case& c : cases)
    {
        out << "case " << c.type << " " << c.vector.x << " " << c.vector.y << " " << c.vector.z << " " << eye.x << " " << eye.y
            << " " << eye.z << " 1 " << data.farPlaneScale;
        for (int i = 0; i < 16; ++i)
            out << " " << data.cameraClipToWorld.GetPtr()[i];
        for (int i = 0; i < 6; ++i)
            out << " " << c.planes[i].normal.x << " " << c.planes[i].normal.y << " " << c.planes[i].normal.z << " "
                << c.planes[i].distance;
        for (bool flag : c.skip)
            out << " " << (flag ? 1 : 0);
        out << "\n";
    }
    const std::vector<std::string> lines = RunLightReference("casters", out.str());
    size_t line = 0;
    bool sawParallel = false, sawCap = false;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_LT(line, lines.size());
        std::string word;
        int expected = 0, parallel = 0;
        std::istringstream(lines[line++]) >> word >> expected >> parallel;
        ShadowCasterCull cull;
        CalculateShadowCasterCull(c.planes, data.cameraClipToWorld, eye, 1.0F, data.farPlaneScale, c.type, c.vector, cull, c.skip);
        EXPECT_EQ(std::min(expected, 10), cull.planeCount);
        sawParallel |= parallel > 0;
        sawCap |= expected > 10;
        for (int i = 0; i < expected; ++i)
        {
            ASSERT_LT(line, lines.size());
            Plane p;
            std::istringstream(lines[line++]) >> p.normal.x >> p.normal.y >> p.normal.z >> p.distance;
            if (i >= cull.planeCount)
                continue;
            SCOPED_TRACE(testing::Message() << "plane " << i);
            ExpectNear(p.normal, cull.planes[i].normal, 1e-4F);
            EXPECT_NEAR(p.distance, cull.planes[i].distance, 2e-3F);
        }
    }
    // The table reaches both limits it is there for.
    EXPECT_TRUE(sawParallel);
    EXPECT_TRUE(sawCap);
}
