// Camera utilities: whole-pixel viewports and their flip, projection and un-projection, frustum planes,
// pixel and full-screen matrices with half-texel offsets, clip-plane shader values and matrix scopes.

#include <cstring>

#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Interfaces/IScreenManager.h"
#include "Tests/Runtime/Camera/CameraTestSupport.h"
#include "Tests/Runtime/Camera/GlmReference.h"
#include "Tests/Support/RecordingGfxDevice/RecordingGfxDevice.h"

namespace
{
// A recording device whose texture-coordinate and half-texel conventions the test chooses.
class ConventionDevice : public RecordingGfxDevice
{
public:
    void SetHalfTexelOffset(bool uses) { m_UsesHalfTexelOffset = uses; }
};

class DeviceScope
{
public:
    DeviceScope() { SetGfxDevice(&device); }
    ~DeviceScope() { SetGfxDevice(nullptr); }
    ConventionDevice device;
};

class ScreenOfHeight : public IScreenManager
{
public:
    explicit ScreenOfHeight(int height) : m_Height(height) { SetIScreenManager(this); }
    ~ScreenOfHeight() override { SetIScreenManager(nullptr); }
    bool GetShowCursor() const override { return true; }
    int GetWidth() const override { return 640; }
    int GetHeight() const override { return m_Height; }

private:
    int m_Height;
};

int ClipPlaneIndex()
{
    for (int i = 0; i < kShaderVecBuiltinCount; ++i)
        if (std::strcmp(GetBuiltinVectorParamName(i), "nerin_CameraWorldClipPlanes0") == 0)
            return i;
    return -1;
}

void ExpectPlanesOf(const glm::mat4& worldToClip, const BuiltinShaderParamValues& values)
{
    Plane expected[6];
    ExtractProjectionPlanes(Matrix4x4f(glm::value_ptr(worldToClip)), expected);
    const int first = ClipPlaneIndex();
    ASSERT_GE(first, 0);
    for (int i = 0; i < 6; ++i)
    {
        const Vector4f& v = values.GetVectorParam(first + i);
        EXPECT_NEAR(expected[i].normal.x, v.x, 1e-5F);
        EXPECT_NEAR(expected[i].normal.y, v.y, 1e-5F);
        EXPECT_NEAR(expected[i].normal.z, v.z, 1e-5F);
        EXPECT_NEAR(expected[i].distance, v.w, 1e-4F);
    }
}
}

TEST(CameraUtil, RectfToViewportRoundsToWholePixels)
{
    struct Case
    {
        Rectf rect;
        Viewport expected;
    };
    const Case cases[] = {
        {Rectf(-0.6F, 1.4F, 10.49F, 10.5F), {-1, 1, 10, 11}},
        {Rectf(0.49F, 0.5F, 0, 0.4F), {0, 1, 0, 0}},
        {Rectf(-0.4F, -1.5F, 3.5F, 2.49F), {0, -2, 4, 2}},
        {Rectf(100.2F, 7.7F, 640, 480), {100, 8, 640, 480}},
    };
    for (const Case& c : cases)
    {
        const Viewport v = RectfToViewport(c.rect);
        EXPECT_EQ(c.expected, v) << c.rect.x << " " << c.rect.y << " " << c.rect.width << " " << c.rect.height << " -> " << v.x << " "
                                 << v.y << " " << v.width << " " << v.height;
    }
}

TEST(CameraUtil, ProjectionAndUnprojection)
{
    const glm::mat4 view = CameraView(Vector3f(0, 1, -5), Quaternionf());
    const glm::mat4 projection = glm::perspective(1.0F, 1.5F, 0.5F, 100.0F);
    const Matrix4x4f worldToClip(glm::value_ptr(projection * view));
    const Matrix4x4f cameraToWorld(glm::value_ptr(glm::inverse(view)));
    const Matrix4x4f clipToWorld(glm::value_ptr(glm::inverse(projection * view)));
    const Viewport viewport = {10, 20, 300, 200};

    Vector3f screen;
    ASSERT_TRUE(CameraProject(Vector3f(1, 2, 5), cameraToWorld, worldToClip, viewport, screen));
    const glm::vec3 window = glm::project(glm::vec3(1, 2, 5), view, projection, glm::vec4(10, 20, 300, 200));
    EXPECT_NEAR(window.x, screen.x, 1e-3F);
    EXPECT_NEAR(window.y, screen.y, 1e-3F);
    EXPECT_NEAR(10.0F, screen.z, 1e-5F);
    Vector3f back;
    ASSERT_TRUE(CameraUnProject(screen, cameraToWorld, clipToWorld, viewport, back));
    EXPECT_NEAR(1.0F, back.x, 1e-3F);
    EXPECT_NEAR(2.0F, back.y, 1e-3F);
    EXPECT_NEAR(5.0F, back.z, 1e-3F);

    // In the camera's own plane (w = 0) nothing projects; depth 0 un-projects to the camera.
    Vector3f out(9, 9, 9);
    EXPECT_FALSE(CameraProject(Vector3f(3, 1, -5), cameraToWorld, worldToClip, viewport, out));
    EXPECT_EQ(Vector3f(0, 0, 0), out);
    ASSERT_TRUE(CameraUnProject(Vector3f(50, 60, 0), cameraToWorld, clipToWorld, viewport, out));
    EXPECT_NEAR(0.0F, Magnitude(out - Vector3f(0, 1, -5)), 1e-5F);

    // An orthographic view moves the point along the view axis.
    const glm::mat4 ortho = glm::ortho(-2.0F, 2.0F, -1.0F, 1.0F, 0.1F, 50.0F);
    const Matrix4x4f orthoClipToWorld(glm::value_ptr(glm::inverse(ortho * view)));
    ASSERT_TRUE(CameraUnProject(Vector3f(10 + 150, 20 + 150, 7), cameraToWorld, orthoClipToWorld, viewport, out));
    EXPECT_NEAR(0.0F, out.x, 1e-4F);
    EXPECT_NEAR(1.5F, out.y, 1e-4F);
    EXPECT_NEAR(2.0F, out.z, 1e-4F);
}

TEST(CameraUtil, FrustumPlanesFaceInwardsAndAreNormalized)
{
    const glm::mat4 worldToClip = glm::perspective(1.2F, 1.0F, 1.0F, 50.0F) * CameraView(Vector3f(0, 0, 0), Quaternionf());
    Plane planes[6];
    ExtractProjectionPlanes(Matrix4x4f(glm::value_ptr(worldToClip)), planes);
    for (const Plane& p : planes)
    {
        EXPECT_NEAR(1.0F, Magnitude(p.normal), 1e-5F);
        EXPECT_GT(p.GetDistanceToPoint(Vector3f(0, 0, 10)), 0.0F);  // a point in view is inside all six
    }
    EXPECT_NEAR(1.0F, planes[4].normal.z, 1e-5F);  // near
    EXPECT_NEAR(-1.0F, planes[4].distance, 1e-4F);
    EXPECT_NEAR(-1.0F, planes[5].normal.z, 1e-5F);  // far
    EXPECT_NEAR(50.0F, planes[5].distance, 1e-3F);
    EXPECT_LT(planes[0].GetDistanceToPoint(Vector3f(-100, 0, 10)), 0.0F);  // left
    EXPECT_LT(planes[3].GetDistanceToPoint(Vector3f(0, 100, 10)), 0.0F);   // top
    Plane nearPlane;
    ExtractProjectionNearPlane(Matrix4x4f(glm::value_ptr(worldToClip)), nearPlane);
    EXPECT_NEAR(planes[4].distance, nearPlane.distance, 1e-6F);
}

TEST(CameraUtil, PixelMatricesAndHalfTexelOffsets)
{
    DeviceScope scope;
    LoadPixelMatrix(Rectf(0, 0, 640, 480), scope.device, true, false);
    EXPECT_TRUE(MatricesNear(glm::ortho(0.0F, 640.0F, 0.0F, 480.0F, -1.0F, 100.0F), Matrix4x4f(scope.device.GetProjectionMatrix()), 0.0F));
    EXPECT_TRUE(Matrix4x4f(scope.device.GetViewMatrix()).IsIdentity(0.0F));

    // With half-texel offsets: (0.5, -0.5) on screen, (0.5, 0.5) into a render texture.
    scope.device.SetHalfTexelOffset(true);
    float x, y;
    GetHalfTexelOffsets(x, y);
    EXPECT_EQ(0.5F, x);
    EXPECT_EQ(-0.5F, y);
    Matrix4x4f m;
    CalcPixelMatrix(Rectf(0, 0, 100, 50), m);
    const float translateX = m[12], translateY = m[13];
    ApplyTexelOffsetsToPixelMatrix(true, m);
    EXPECT_FLOAT_EQ(translateX - 0.5F * m[0], m[12]);
    EXPECT_FLOAT_EQ(translateY - 0.5F * m[5], m[13]);

    // A viewport of width 0 gives no x offset instead of a division by zero.
    scope.device.SetViewport(0, 0, 0, 200);
    LoadFullScreenOrthoMatrix(-1.0F, 100.0F, false);
    EXPECT_TRUE(MatricesNear(glm::ortho(0.0F, 1.0F, -0.0025F, 0.9975F, -1.0F, 100.0F), Matrix4x4f(scope.device.GetProjectionMatrix()), 1e-6F));
    LoadFullScreenOrthoMatrix(-1.0F, 100.0F, true);
    EXPECT_TRUE(MatricesNear(glm::ortho(0.0F, 1.0F, 0.0F, 1.0F, -1.0F, 100.0F), Matrix4x4f(scope.device.GetProjectionMatrix()), 0.0F));
}

TEST(CameraUtil, ScreenRectanglesFlipOnlyWhereTheDeviceNeedsIt)
{
    DeviceScope scope;
    ScreenOfHeight screen(480);
    Viewport v = {0, 10, 100, 50};
    FlipScreenRectIfNeeded(scope.device, v);  // OpenGL conventions: as it is
    EXPECT_EQ((Viewport{0, 10, 100, 50}), v);
    scope.device.SetUsesOpenGLTextureCoords(false);
    FlipScreenRectIfNeeded(scope.device, v);
    EXPECT_EQ((Viewport{0, 420, 100, 50}), v);
    SetGLViewport(Rectf(0.4F, 10.2F, 99.6F, 50));
    int port[4];
    scope.device.GetViewport(port);
    EXPECT_EQ(0, port[0]);
    EXPECT_EQ(420, port[1]);
    EXPECT_EQ(100, port[2]);
    EXPECT_EQ(50, port[3]);
}

TEST(CameraUtil, MatrixScopesRestoreMatricesAndClipPlanes)
{
    DeviceScope scope;
    const glm::mat4 view = CameraView(Vector3f(1, 2, 3), Quaternionf());
    const glm::mat4 projection = glm::perspective(1.0F, 1.0F, 0.3F, 30.0F);
    Matrix4x4f world;
    world.SetTranslate(Vector3f(4, 0, 0));
    scope.device.SetViewMatrix(glm::value_ptr(view));
    scope.device.SetWorldMatrix(world.GetPtr());
    scope.device.SetProjectionMatrix(Matrix4x4f(glm::value_ptr(projection)));
    {
        DeviceMVPMatricesState saved;
        LoadPixelMatrix(Rectf(0, 0, 10, 10), scope.device, true, false);
        SetClippingPlaneShaderProps();
    }
    EXPECT_TRUE(MatricesNear(view, Matrix4x4f(scope.device.GetViewMatrix()), 0.0F));
    EXPECT_TRUE(MatricesNear(projection, Matrix4x4f(scope.device.GetProjectionMatrix()), 0.0F));
    EXPECT_TRUE(CompareApproximately(world, Matrix4x4f(scope.device.GetWorldMatrix()), 1e-6F));
    ExpectPlanesOf(projection * view, scope.device.GetBuiltinParamValues());
    {
        DeviceViewProjMatricesState saved;
        LoadFullScreenOrthoMatrix();
    }
    EXPECT_TRUE(MatricesNear(view, Matrix4x4f(scope.device.GetViewMatrix()), 0.0F));
    ExpectPlanesOf(projection * view, scope.device.GetBuiltinParamValues());
}

TEST_F(CameraTest, PixelCorrectCoordinatesCoverTheWindow)
{
    DeviceScope scope;
    GetRenderManager().SetWindowRect(Rectf(0, 0, 320, 200));
    SetupPixelCorrectCoordinates();
    int port[4];
    scope.device.GetViewport(port);
    EXPECT_EQ(320, port[2]);
    EXPECT_EQ(200, port[3]);
    EXPECT_TRUE(MatricesNear(glm::ortho(0.0F, 320.0F, 0.0F, 200.0F, -1.0F, 100.0F), Matrix4x4f(scope.device.GetProjectionMatrix()), 0.0F));
}
