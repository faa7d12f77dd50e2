// The camera component: defaults, stored layout, matrices and their invalidation, custom near and far,
// validity, rectangles, conversions and copying.

#include <cmath>

#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/PersistentManager/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Tests/Runtime/Camera/CameraTestSupport.h"
#include "Tests/Runtime/Camera/GlmReference.h"

namespace
{
const float kDegree = 3.14159265F / 180.0F;

// The stored fields of a camera after the behaviour's, as a test describes them.
struct StoredCamera
{
    uint32_t clearFlags = 2;
    float color[4] = {0.25F, 0.5F, 0.75F, 1.0F};
    float viewport[4] = {0.1F, 0.2F, 0.5F, 0.6F};
    float nearPlane = 0.5F, farPlane = 250.0F, fieldOfView = 45.0F;
    uint8_t orthographic = 1;
    float orthographicSize = 7.5F, depth = -2.0F;
    uint32_t cullingMask = 0x0000F0F0u;
    int32_t renderingPath = 2;
    int32_t targetTexture = 0;
    uint8_t hdr = 1;
};

// `gameObject` is the instance ID of the camera's game object (a reference outside a serialized file is
// stored as (instance ID, 0)).
Bytes WriteStoredCamera(const StoredCamera& c, bool bigEndian, int gameObject)
{
    Bytes b(bigEndian);
    b.I32(gameObject).I32(0).U8(1).Align();  // m_GameObject, m_Enabled
    b.U32(c.clearFlags);
    for (float v : c.color)
        b.F32(v);
    for (float v : c.viewport)
        b.F32(v);
    b.F32(c.nearPlane).F32(c.farPlane).F32(c.fieldOfView).U8(c.orthographic).Align();
    b.F32(c.orthographicSize).F32(c.depth).U32(c.cullingMask).I32(c.renderingPath).I32(c.targetTexture).I32(0).U8(c.hdr);
    return b;
}

void ExpectStored(const StoredCamera& c, const Camera& camera)
{
    EXPECT_EQ(int(c.clearFlags), camera.GetClearFlags());
    EXPECT_EQ(ColorRGBAf(c.color[0], c.color[1], c.color[2], c.color[3]), camera.GetBackgroundColor());
    EXPECT_EQ(Rectf(c.viewport[0], c.viewport[1], c.viewport[2], c.viewport[3]), camera.GetNormalizedViewportRect());
    EXPECT_EQ(c.nearPlane, camera.GetNear());
    EXPECT_EQ(c.farPlane, camera.GetFar());
    EXPECT_EQ(c.fieldOfView, camera.GetFov());
    EXPECT_EQ(c.orthographic != 0, camera.GetOrthographic());
    EXPECT_EQ(c.orthographicSize, camera.GetOrthographicSize());
    EXPECT_EQ(c.depth, camera.GetDepth());
    EXPECT_EQ(c.cullingMask, camera.GetCullingMask());
    EXPECT_EQ(c.renderingPath, camera.GetRenderingPath());
    EXPECT_EQ(c.hdr != 0, camera.GetHDR());
}

TypeTree* FindChild(TypeTree& tree, const char* name)
{
    for (TypeTree& child : tree.m_Children)
        if (child.m_Name == name)
            return &child;
    return nullptr;
}

void ExpectNear(const Vector3f& expected, const Vector3f& actual, float tolerance)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}
}

class CameraComponentTest : public CameraTest
{
};

TEST_F(CameraComponentTest, ResetGivesTheDefaults)
{
    Camera& camera = MakeCamera("Camera");
    camera.SetFov(10);
    camera.SetOrthographic(true);
    camera.SetHDR(true);
    camera.SetCullingMask(5);
    camera.Reset();
    EXPECT_EQ(Rectf(0, 0, 1, 1), camera.GetNormalizedViewportRect());
    EXPECT_FLOAT_EQ(0.3F, camera.GetNear());
    EXPECT_FLOAT_EQ(1000.0F, camera.GetFar());
    EXPECT_FLOAT_EQ(60.0F, camera.GetFov());
    EXPECT_FLOAT_EQ(100.0F, camera.GetOrthographicSize());
    EXPECT_EQ(1, camera.GetClearFlags());
    EXPECT_EQ(-1, camera.GetRenderingPath());
    EXPECT_FLOAT_EQ(1.0F, camera.GetAspect());
    EXPECT_FALSE(camera.GetOrthographic());
    EXPECT_FALSE(camera.GetHDR());
    EXPECT_EQ(0.0F, camera.GetDepth());
    EXPECT_EQ(ColorRGBAf(49 / 255.0F, 77 / 255.0F, 121 / 255.0F, 5 / 255.0F), camera.GetBackgroundColor());
    // Reset leaves the masks alone; a new camera has them all set.
    EXPECT_EQ(5u, camera.GetCullingMask());
    Camera& fresh = MakeCamera("Fresh");
    EXPECT_EQ(0xFFFFFFFFu, fresh.GetCullingMask());
    EXPECT_EQ(0xFFFFFFFFu, fresh.GetEventMask());
    EXPECT_TRUE(fresh.GetUseOcclusionCulling());
    EXPECT_EQ(-1, fresh.GetTargetCubeFace());
}

TEST_F(CameraComponentTest, StoredLayoutReadsFromHandWrittenBytesInBothByteOrders)
{
    const StoredCamera stored;
    for (bool bigEndian : {false, true})
    {
        SCOPED_TRACE(bigEndian ? "swapped" : "native");
        Camera& camera = MakeCamera("Camera");
        const Bytes bytes = WriteStoredCamera(stored, bigEndian, camera.GetGameObjectInstanceID());
        ASSERT_TRUE(ReadObjectBytes(camera, bytes.data(), bigEndian));
        ExpectStored(stored, camera);
        if (!bigEndian)
        {
            EXPECT_EQ(bytes.data(), WriteObjectBytes(camera));
        }
    }
}

TEST_F(CameraComponentTest, OldTypeTreesReadTheOldOrthographicNameAndWidenTheCullingMask)
{
    Camera& layoutSource = MakeCamera("Layout");
    TypeTree stored;
    GenerateTypeTree(layoutSource, stored, kNoTransferInstructionFlags);
    TypeTree* orthographic = FindChild(stored, "orthographic");
    TypeTree* mask = FindChild(stored, "m_CullingMask");
    ASSERT_NE(nullptr, orthographic);
    ASSERT_NE(nullptr, mask);
    EXPECT_EQ(2, mask->m_Version);
    EXPECT_EQ("BitField", std::string(mask->m_Type.c_str()));
    orthographic->m_Name = "is ortho graphic";
    mask->m_Version = 1;

    struct Case
    {
        uint32_t storedMask;
        uint32_t readMask;
    };
    const Case cases[] = {{0x00000020u, 0xFFFF0020u}, {0x00000013u, 0x00000013u}};
    for (const Case& c : cases)
        for (bool bigEndian : {false, true})
        {
            SCOPED_TRACE(testing::Message() << std::hex << c.storedMask << (bigEndian ? " swapped" : " native"));
            StoredCamera data;
            data.cullingMask = c.storedMask;
            Camera& camera = MakeCamera("Camera");
            ASSERT_TRUE(SafeReadObjectBytes(camera, stored, WriteStoredCamera(data, bigEndian, camera.GetGameObjectInstanceID()).data(), bigEndian));
            EXPECT_EQ(c.readMask, camera.GetCullingMask());
            EXPECT_TRUE(camera.GetOrthographic());
            EXPECT_EQ(7.5F, camera.GetOrthographicSize());
        }
    // Version 2 data keeps its bits as they are.
    mask->m_Version = 2;
    StoredCamera data;
    data.cullingMask = 0x20u;
    Camera& camera = MakeCamera("Current");
    ASSERT_TRUE(SafeReadObjectBytes(camera, stored, WriteStoredCamera(data, false, camera.GetGameObjectInstanceID()).data(), false));
    EXPECT_EQ(0x20u, camera.GetCullingMask());
}

TEST_F(CameraComponentTest, CheckConsistencyRepairsPlanesAndPath)
{
    struct Case
    {
        const char* name;
        bool orthographic;
        float nearIn, farIn;
        int pathIn;
        float nearOut, farOut;
        int pathOut;
    };
    const Case cases[] = {
        {"perspective near 0", false, 0.0F, 100.0F, 1, 0.01F, 100.0F, 1},
        {"orthographic near 0 stays", true, 0.0F, 100.0F, 0, 0.0F, 100.0F, 0},
        {"orthographic negative near stays", true, -5.0F, 100.0F, 2, -5.0F, 100.0F, 2},
        {"far raised to near + 0.01", false, 0.3F, 0.3F, -1, 0.3F, 0.31F, -1},
        {"path clamped up", false, 1.0F, 10.0F, -7, 1.0F, 10.0F, -1},
        {"path clamped down", false, 1.0F, 10.0F, 9, 1.0F, 10.0F, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Camera& camera = MakeCamera("Camera");
        camera.SetOrthographic(c.orthographic);
        camera.SetNear(c.nearIn);
        camera.SetFar(c.farIn);
        camera.SetRenderingPath(c.pathIn);
        camera.CheckConsistency();
        EXPECT_FLOAT_EQ(c.nearOut, camera.GetNear());
        EXPECT_FLOAT_EQ(c.farOut, camera.GetFar());
        EXPECT_EQ(c.pathOut, camera.GetRenderingPath());
    }
}

TEST_F(CameraComponentTest, MatricesMatchTheReference)
{
    struct Case
    {
        const char* name;
        Vector3f position;
        Quaternionf rotation;
        bool orthographic;
        float fov, size, aspect, nearPlane, farPlane;
    };
    const Case cases[] = {
        {"perspective at the origin", Vector3f(0, 0, 0), Quaternionf(), false, 60, 5, 1, 0.3F, 1000},
        {"perspective turned and moved", Vector3f(3, -2, 7), AxisAngleToQuaternion(Normalize(Vector3f(1, 2, 3)), 50 * kDegree), false, 35,
         5, 1.6F, 0.1F, 80},
        {"orthographic", Vector3f(-4, 10, 1), AxisAngleToQuaternion(Vector3f(0, 1, 0), -120 * kDegree), true, 60, 3.5F, 0.75F, -2, 30},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Camera& camera = MakeCamera("Camera", c.position);
        camera.GetTransform().SetRotation(c.rotation);
        camera.SetOrthographic(c.orthographic);
        camera.SetFov(c.fov);
        camera.SetOrthographicSize(c.size);
        camera.SetAspect(c.aspect);
        camera.SetNear(c.nearPlane);
        camera.SetFar(c.farPlane);

        const glm::mat4 view = CameraView(c.position, c.rotation);
        const glm::mat4 projection = c.orthographic ? glm::ortho(-c.size * c.aspect, c.size * c.aspect, -c.size, c.size, c.nearPlane, c.farPlane)
                                                    : glm::perspective(c.fov * kDegree, c.aspect, c.nearPlane, c.farPlane);
        EXPECT_TRUE(MatricesNear(view, camera.GetWorldToCameraMatrix(), 1e-5F));
        EXPECT_TRUE(MatricesNear(projection, camera.GetProjectionMatrix(), 1e-5F));
        EXPECT_TRUE(MatricesNear(projection * view, camera.GetWorldToClipMatrix(), 1e-4F));
        EXPECT_TRUE(MatricesNear(glm::inverse(view), camera.GetCameraToWorldMatrix(), 1e-4F));
        Matrix4x4f implicit;
        camera.GetImplicitProjectionMatrix(1.0F, 5.0F, implicit);
        const glm::mat4 implicitExpected = c.orthographic ? glm::ortho(-c.size * c.aspect, c.size * c.aspect, -c.size, c.size, 1.0F, 5.0F)
                                                          : glm::perspective(c.fov * kDegree, c.aspect, 1.0F, 5.0F);
        EXPECT_TRUE(MatricesNear(implicitExpected, implicit, 1e-5F));
    }
}

TEST_F(CameraComponentTest, StaleMatricesFollowTransformsAndSetters)
{
    Camera& camera = MakeCamera("Camera");
    const Matrix4x4f before = camera.GetWorldToClipMatrix();
    camera.GetTransform().SetPosition(Vector3f(0, 0, 5));
    EXPECT_TRUE(MatricesNear(CameraView(Vector3f(0, 0, 5), Quaternionf()), camera.GetWorldToCameraMatrix(), 1e-6F));
    EXPECT_FALSE(CompareApproximately(before, camera.GetWorldToClipMatrix()));

    // Custom matrices stay until reset.
    Matrix4x4f custom;
    custom.SetTranslate(Vector3f(1, 2, 3));
    camera.SetWorldToCameraMatrix(custom);
    camera.GetTransform().SetPosition(Vector3f(9, 9, 9));
    EXPECT_TRUE(CompareApproximately(custom, camera.GetWorldToCameraMatrix()));
    camera.ResetWorldToCameraMatrix();
    EXPECT_TRUE(MatricesNear(CameraView(Vector3f(9, 9, 9), Quaternionf()), camera.GetWorldToCameraMatrix(), 1e-6F));
    camera.SetProjectionMatrix(custom);
    camera.SetFov(10);
    EXPECT_TRUE(CompareApproximately(custom, camera.GetProjectionMatrix()));
    camera.ResetProjectionMatrix();
    EXPECT_TRUE(MatricesNear(glm::perspective(10 * kDegree, 1.0F, 0.3F, 1000.0F), camera.GetProjectionMatrix(), 1e-5F));
}

TEST_F(CameraComponentTest, NearAndFarOfCustomProjections)
{
    Camera& camera = MakeCamera("Camera");
    camera.SetNear(0.5F);
    camera.SetFar(50.0F);
    struct Case
    {
        const char* name;
        glm::mat4 projection;
        float nearPlane, farPlane;
    };
    glm::mat4 sheared = glm::perspective(1.0F, 1.0F, 2.0F, 20.0F);
    sheared[1][0] = 0.25F;  // (row 0, column 1)
    const Case cases[] = {
        {"perspective", glm::perspective(1.0F, 1.5F, 2.0F, 20.0F), 2.0F, 20.0F},
        {"orthographic", glm::ortho(-1.0F, 1.0F, -1.0F, 1.0F, -3.0F, 9.0F), -3.0F, 9.0F},
        {"shear: the settings", sheared, 0.5F, 50.0F},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        camera.SetProjectionMatrix(Matrix4x4f(glm::value_ptr(c.projection)));
        EXPECT_NEAR(c.nearPlane, camera.GetProjectionNear(), 1e-4F);
        EXPECT_NEAR(c.farPlane, camera.GetProjectionFar(), 1e-3F);
    }
    camera.ResetProjectionMatrix();
    EXPECT_FLOAT_EQ(0.5F, camera.GetProjectionNear());
}

TEST_F(CameraComponentTest, Validity)
{
    struct Case
    {
        const char* name;
        Rectf viewport;
        bool orthographic;
        float nearPlane, farPlane, fov, size;
        bool valid;
    };
    const Case cases[] = {
        {"defaults", Rectf(0, 0, 1, 1), false, 0.3F, 1000, 60, 5, true},
        {"viewport right of the target", Rectf(1, 0, 0.5F, 1), false, 0.3F, 1000, 60, 5, false},
        {"viewport of width 0", Rectf(0, 0, 0, 1), false, 0.3F, 1000, 60, 5, false},
        {"viewport left of the target", Rectf(-1, 0, 1, 1), false, 0.3F, 1000, 60, 5, false},
        {"viewport partly outside", Rectf(-0.5F, 0.5F, 1, 1), false, 0.3F, 1000, 60, 5, true},
        {"near not below far", Rectf(0, 0, 1, 1), false, 5, 5, 60, 5, false},
        {"perspective near 0", Rectf(0, 0, 1, 1), false, 0, 10, 60, 5, false},
        {"orthographic near 0", Rectf(0, 0, 1, 1), true, 0, 10, 60, 5, true},
        {"field of view 0", Rectf(0, 0, 1, 1), false, 0.3F, 10, 0, 5, false},
        {"orthographic size 0", Rectf(0, 0, 1, 1), true, 0.3F, 10, 60, 0, false},
    };
    Camera& camera = MakeCamera("Camera");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        camera.SetNormalizedViewportRect(c.viewport);
        camera.SetOrthographic(c.orthographic);
        camera.SetNear(c.nearPlane);
        camera.SetFar(c.farPlane);
        camera.SetFov(c.fov);
        camera.SetOrthographicSize(c.size);
        EXPECT_EQ(c.valid, camera.IsValidToRender());
    }
}

TEST_F(CameraComponentTest, RectanglesOfWindowTargetTextureAndViewport)
{
    GetRenderManager().SetWindowRect(Rectf(10, 20, 640, 480));
    Camera& camera = MakeCamera("Camera");
    camera.SetNormalizedViewportRect(Rectf(0.5F, 0, 0.75F, 1));  // clamped to the right half
    EXPECT_EQ(Rectf(330, 20, 320, 480), camera.GetCameraRect(false));
    EXPECT_EQ(Rectf(320, 0, 320, 480), camera.GetCameraRect(true));
    EXPECT_FLOAT_EQ(320.0F / 480.0F, camera.GetAspect());
    EXPECT_EQ(Rectf(0, 0, 640, 480), Camera::GetCameraOrWindowRect(nullptr));
    EXPECT_EQ(Rectf(330, 20, 320, 480), camera.GetRenderRectangle());

    TestRenderTexture& texture = MakeRenderTexture(256, 128);
    camera.SetTargetTexture(&texture);
    EXPECT_EQ(Rectf(0, 0, 256, 128), camera.GetCameraTargetRect(false));
    EXPECT_EQ(Rectf(128, 0, 128, 128), camera.GetCameraRect(false));

    camera.SetScreenViewportRect(Rectf(64, 32, 128, 64));
    EXPECT_EQ(Rectf(0.25F, 0.25F, 0.5F, 0.5F), camera.GetNormalizedViewportRect());
    EXPECT_FLOAT_EQ(2.0F, camera.GetAspect());
}

TEST_F(CameraComponentTest, ConversionsMatchTheReference)
{
    GetRenderManager().SetWindowRect(Rectf(0, 0, 800, 600));
    const Vector3f position(1, 2, -10);
    const Quaternionf rotation = AxisAngleToQuaternion(Vector3f(0, 1, 0), 20 * kDegree);
    Camera& camera = MakeCamera("Camera", position);
    camera.GetTransform().SetRotation(rotation);
    camera.SetNormalizedViewportRect(Rectf(0.25F, 0, 0.5F, 1));  // 400 x 600 from x = 200
    const glm::mat4 view = CameraView(position, rotation);
    const glm::mat4 projection = glm::perspective(60 * kDegree, 400.0F / 600.0F, 0.3F, 1000.0F);
    const glm::vec4 viewport(200, 0, 400, 600);

    const Vector3f points[] = {Vector3f(0, 0, 0), Vector3f(3, -1, 5), Vector3f(-2, 4, 20), Vector3f(1, 2, 30)};
    for (const Vector3f& p : points)
    {
        SCOPED_TRACE(testing::Message() << p.x << " " << p.y << " " << p.z);
        const glm::vec3 window = glm::project(ToGlm(p), view, projection, viewport);
        const float depth = -(view * glm::vec4(ToGlm(p), 1.0F)).z;
        bool ok = false;
        const Vector3f screen = camera.WorldToScreenPoint(p, &ok);
        EXPECT_TRUE(ok);
        ExpectNear(Vector3f(window.x, window.y, depth), screen, 2e-3F);
        ExpectNear(Vector3f((window.x - 200) / 400, window.y / 600, depth), camera.WorldToViewportPoint(p), 1e-5F);
        ExpectNear(p, camera.ScreenToWorldPoint(screen), 2e-3F);
        ExpectNear(p, camera.ViewportToWorldPoint(camera.WorldToViewportPoint(p)), 2e-3F);

        const Ray ray = camera.ScreenPointToRay(Vector2f(screen.x, screen.y));
        const Vector3f toPoint = Normalize(p - ray.GetOrigin());
        ExpectNear(toPoint, ray.GetDirection(), 1e-3F);
        EXPECT_NEAR(0.3F, -(view * glm::vec4(ToGlm(ray.GetOrigin()), 1.0F)).z, 1e-3F);
    }
    ExpectNear(Vector3f(300, 150, 7), camera.ViewportToScreenPoint(Vector3f(0.25F, 0.25F, 7)), 1e-5F);
    ExpectNear(Vector3f(0.25F, 0.25F, 7), camera.ScreenToViewportPoint(Vector3f(300, 150, 7)), 1e-6F);

    // A point in the camera's own plane does not project; a degenerate matrix gives the fallback ray.
    bool ok = true;
    const Vector3f flat = camera.WorldToScreenPoint(position + rotation * Vector3f(1, 0, 0), &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(Vector3f(0, 0, 0), flat);
    Matrix4x4f zero;
    zero.SetZero();
    camera.SetProjectionMatrix(zero);
    const Ray fallback = camera.ScreenPointToRay(Vector2f(10, 10));
    ExpectNear(position, fallback.GetOrigin(), 1e-5F);
    EXPECT_EQ(Vector3f(0, 0, 1), fallback.GetDirection());
    EXPECT_EQ(Vector3f(0, 0, 0), camera.ScreenToWorldPoint(Vector3f(10, 10, 5)));
}

TEST_F(CameraComponentTest, ViewportToCameraPointAndPlaneLengths)
{
    GetRenderManager().SetWindowRect(Rectf(0, 0, 600, 600));
    Camera& camera = MakeCamera("Camera");
    camera.SetNear(1.0F);
    camera.SetFar(100.0F);
    camera.SetFov(90.0F);
    // The centre of the viewport lies on the view axis; camera space looks down -z.
    const Vector3f centre = camera.ViewportToCameraPoint(Vector3f(0.5F, 0.5F, 10.0F));
    EXPECT_NEAR(0.0F, centre.x, 1e-5F);
    EXPECT_NEAR(0.0F, centre.y, 1e-5F);
    EXPECT_EQ(10.0F, centre.z);
    // At 90 degrees a plane at distance d is 2d wide.
    EXPECT_NEAR(2.0F, camera.CalculateNearPlaneWorldSpaceLength(), 1e-3F);
    EXPECT_NEAR(200.0F, camera.CalculateFarPlaneWorldSpaceLength(), 0.05F);
}

TEST_F(CameraComponentTest, CopyFromTakesEverythingButHDR)
{
    Camera& source = MakeCamera("Source", Vector3f(1, 2, 3));
    source.GetTransform().SetRotation(AxisAngleToQuaternion(Vector3f(0, 0, 1), 0.5F));
    source.GetTransform().SetLocalScale(Vector3f(2, 2, 2));
    source.GetGameObject().SetLayer(9);
    source.SetFov(33);
    source.SetDepth(4);
    source.SetCullingMask(0x55u);
    source.SetOrthographic(true);
    source.SetHDR(true);
    float distances[32] = {};
    distances[3] = 17;
    source.SetLayerCullDistances(distances);
    source.SetLayerCullSpherical(true);
    Camera& target = MakeCamera("Target");
    target.CopyFrom(source);
    EXPECT_EQ(33.0F, target.GetFov());
    EXPECT_EQ(4.0F, target.GetDepth());
    EXPECT_EQ(0x55u, target.GetCullingMask());
    EXPECT_TRUE(target.GetOrthographic());
    EXPECT_FALSE(target.GetHDR());
    EXPECT_EQ(17.0F, target.GetLayerCullDistances()[3]);
    EXPECT_TRUE(target.GetLayerCullSpherical());
    EXPECT_EQ(9u, target.GetGameObject().GetLayer());
    ExpectNear(Vector3f(1, 2, 3), target.GetPosition(), 1e-5F);
    ExpectNear(Vector3f(2, 2, 2), target.GetTransform().GetLocalScale(), 1e-6F);
    EXPECT_TRUE(CompareApproximately(source.GetWorldToClipMatrix(), target.GetWorldToClipMatrix(), 1e-4F));
}

TEST_F(CameraComponentTest, CullingParametersOfACamera)
{
    Camera& camera = MakeCamera("Camera", Vector3f(0, 0, -10));
    camera.SetFar(200);
    float distances[32] = {};
    distances[2] = 50;
    camera.SetLayerCullDistances(distances);
    CullingParameters planar;
    camera.CalculateCullingParameters(planar, true);
    EXPECT_EQ(6, planar.cullingPlaneCount);
    EXPECT_EQ(kLayerCullPlanar, planar.layerCull);
    EXPECT_TRUE(planar.useOcclusionCulling);
    // The far plane goes through the camera shifted by the far distance; layer 2 stops at 50.
    EXPECT_NEAR(-1.0F, planar.cullingPlanes[5].normal.z, 1e-6F);
    EXPECT_NEAR(190.0F, planar.cullingPlanes[5].distance, 1e-3F);
    EXPECT_NEAR(40.0F, planar.layerCullDistances[2], 1e-3F);
    EXPECT_NEAR(190.0F, planar.layerCullDistances[3], 1e-3F);
    EXPECT_NEAR(1.0F, planar.cullingPlanes[4].normal.z, 1e-6F);
    EXPECT_NEAR(9.7F, planar.cullingPlanes[4].distance, 1e-4F);
    EXPECT_EQ(Vector3f(0, 0, -10), planar.lodPosition);
    EXPECT_EQ(128, planar.cameraPixelHeight);

    camera.SetLayerCullSpherical(true);
    CullingParameters spherical;
    camera.CalculateCullingParameters(spherical, false);
    EXPECT_EQ(kLayerCullSpherical, spherical.layerCull);
    EXPECT_EQ(50.0F, spherical.layerCullDistances[2]);
    EXPECT_EQ(0.0F, spherical.layerCullDistances[3]);

    // A custom view keeps the matrix's far plane; the base is its offset.
    Matrix4x4f view;
    view.SetScale(Vector3f(1, 1, -1));
    camera.SetWorldToCameraMatrix(view);
    Plane planes[6];
    float base = 0;
    camera.CalculateFrustumPlanes(planes, camera.GetWorldToClipMatrix(), 200, base, false);
    EXPECT_NEAR(planes[5].distance - 200.0F, base, 1e-3F);
}
