// Renders on request on llvmpipe: a stand-alone render puts back the viewport, active render texture,
// current camera and device matrices unless asked not to; a camera inside a box of six coloured walls
// renders a cube map whose faces show the wall on their axis, also when the camera is deferred (which
// renders its faces forward and keeps its path); and the arguments that are refused with a message.

#include <cmath>
#include <cstring>

#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/SceneRenderer.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Textures/CubemapTexture.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Tests/Runtime/Camera/Deferred/DeferredTestSupport.h"
#include "Tests/Support/Engine/LogCapture.h"

namespace
{
using StandaloneRenderTest = EffectsGLTest;

Matrix4x4f DeviceMatrix(const float* m)
{
    Matrix4x4f out;
    std::memcpy(out.GetPtr(), m, sizeof(float) * 16);
    return out;
}

void ExpectSameMatrix(const Matrix4x4f& a, const Matrix4x4f& b, const char* what)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(a.GetPtr()[i], b.GetPtr()[i]) << what << " element " << i;
}

// The wall colours on +X, -X, +Y, -Y, +Z, -Z.
const ColorRGBAf kWallColors[6] = {ColorRGBAf(1, 0, 0, 1), ColorRGBAf(0, 1, 0, 1), ColorRGBAf(0, 0, 1, 1),
                                   ColorRGBAf(1, 1, 0, 1), ColorRGBAf(0, 1, 1, 1), ColorRGBAf(1, 0, 1, 1)};
} // namespace

TEST_F(StandaloneRenderTest, RenderPutsTheStateBackUnlessFlagEightIsGiven)
{
    Camera& other = MakeCamera(Vector3f(0, 0, 0), Quaternionf::identity, ColorRGBAf(0, 0, 0, 1));
    Camera& camera = MakeCamera(Vector3f(0, 0, -5), Quaternionf::identity, ColorRGBAf(0.5F, 0.5F, 0.5F, 1));
    MakeQuad(MakeUnlitMaterial(ColorRGBAf(1, 0, 0, 1)), Vector3f(0, 0, 0), Quaternionf::identity, 2.0F);
    RenderTexture& elsewhere = MakeRenderTexture(48, 40, kRTFormatARGB32, kDepthFormat24);
    GfxDevice& device = GetGfxDevice();

    for (int flags : {2, 10})
    {
        SCOPED_TRACE("flags " + std::to_string(flags));
        GetRenderManagerPtr()->SetCurrentCamera(&other);
        RenderTexture::SetActive(&elsewhere);
        device.SetViewport(3, 4, 20, 21);
        Matrix4x4f view, world, projection;
        view.SetTranslate(Vector3f(1, 2, 3));
        world.SetScale(Vector3f(2, 3, 4));
        projection.SetOrtho(-1, 1, -2, 2, 0.1F, 7);
        device.SetViewMatrix(view.GetPtr());
        device.SetWorldMatrix(world.GetPtr());
        device.SetProjectionMatrix(projection);
        const Matrix4x4f worldSeen = DeviceMatrix(device.GetWorldMatrix());

        camera.StandaloneRender(flags, nullptr, std::string());

        int viewport[4];
        device.GetViewport(viewport);
        RenderTexture* target = static_cast<RenderTexture*>(camera.GetTargetTexture());
        if (flags == 2)
        {
            EXPECT_EQ(&other, GetRenderManagerPtr()->GetCurrentCameraPtr());
            EXPECT_EQ(&elsewhere, RenderTexture::GetActive());
            EXPECT_EQ(3, viewport[0]);
            EXPECT_EQ(4, viewport[1]);
            EXPECT_EQ(20, viewport[2]);
            EXPECT_EQ(21, viewport[3]);
            ExpectSameMatrix(view, DeviceMatrix(device.GetViewMatrix()), "view");
            ExpectSameMatrix(worldSeen, DeviceMatrix(device.GetWorldMatrix()), "world");
            ExpectSameMatrix(projection, DeviceMatrix(device.GetProjectionMatrix()), "projection");
        }
        else
        {
            EXPECT_EQ(&camera, GetRenderManagerPtr()->GetCurrentCameraPtr());
            EXPECT_EQ(target, RenderTexture::GetActive()) << "the camera's target stays current";
            EXPECT_EQ(32, viewport[2]);
            EXPECT_EQ(32, viewport[3]);
        }
        const std::vector<uint8_t> pixels = ReadRenderTexture(*target);
        EXPECT_EQ(255, PixelAt(pixels, 32, 16, 16).r) << "the quad was drawn";
        EXPECT_EQ(128, PixelAt(pixels, 32, 1, 1).g) << "on the camera's clear colour";
    }
}

TEST_F(StandaloneRenderTest, CubemapFacesShowTheWallOnTheirAxis)
{
    // Six walls of a box around the origin, each facing inwards.
    const Vector3f axes[6] = {Vector3f(1, 0, 0), Vector3f(-1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, -1, 0), Vector3f(0, 0, 1), Vector3f(0, 0, -1)};
    for (int i = 0; i < 6; ++i)
    {
        Matrix4x4f turn;
        turn.SetFromToRotation(Vector3f(0, 0, 1), axes[i]);
        Matrix3x3f turn3;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                turn3.Get(r, c) = turn.Get(r, c);
        Quaternionf facing;
        MatrixToQuaternion(turn3, facing);
        MakeQuad(MakeUnlitMaterial(kWallColors[i]), axes[i] * 3.0F, facing, 8.0F);
    }
    for (int path : {1, 2})
    {
        SCOPED_TRACE(path == 2 ? "deferred camera" : "forward camera");
        Camera& camera = MakeCamera(Vector3f(0, 0, 0), Quaternionf::identity, ColorRGBAf(0.5F, 0.5F, 0.5F, 1));
        camera.SetRenderingPath(path);
        camera.SetFar(20.0F);
        Cubemap* cubemap = CreateObjectFromCode<Cubemap>();
        Keep(*cubemap);
        ASSERT_TRUE(cubemap->InitTexture(16, 16, kTexFormatRGB24, 0, 6));
        ASSERT_TRUE(camera.StandaloneRenderToCubemap(cubemap, 63));
        EXPECT_EQ(path, camera.GetRenderingPath()) << "the camera keeps its own path";
        EXPECT_FLOAT_EQ(60.0F, camera.GetFov());
        for (int face = 0; face < 6; ++face)
            for (int x : {3, 8, 12})
            {
                const ColorRGBAf seen = cubemap->GetPixel(face, x, 8);
                EXPECT_NEAR(kWallColors[face].r, seen.r, 0.01F) << "face " << face << " x " << x;
                EXPECT_NEAR(kWallColors[face].g, seen.g, 0.01F) << "face " << face << " x " << x;
                EXPECT_NEAR(kWallColors[face].b, seen.b, 0.01F) << "face " << face << " x " << x;
            }
        DestroyObjectHighLevel(camera.GetGameObjectPtr(), true);
    }
}

TEST_F(StandaloneRenderTest, CubeRenderTextureFacesAreDrawnAndTheLastOneStaysTargeted)
{
    // One wall on +Y only, made just before the call (no frame has brought it into the scene yet); the
    // camera renders faces +X and +Y of a cube render texture.
    Matrix4x4f turn;
    turn.SetFromToRotation(Vector3f(0, 0, 1), Vector3f(0, 1, 0));
    Matrix3x3f turn3;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            turn3.Get(r, c) = turn.Get(r, c);
    Quaternionf facing;
    MatrixToQuaternion(turn3, facing);
    MakeQuad(MakeUnlitMaterial(kWallColors[2]), Vector3f(0, 3, 0), facing, 8.0F);
    Camera& camera = MakeCamera(Vector3f(0, 0, 0), Quaternionf::identity, ColorRGBAf(0.5F, 0.5F, 0.5F, 1));
    Texture* flatTarget = camera.GetTargetTexture();
    RenderTexture& cube = MakeRenderTexture(16, 16, kRTFormatARGB32, kDepthFormat24, kTexDimCUBE);
    ASSERT_TRUE(camera.StandaloneRenderToCubemap(&cube, (1 << 0) | (1 << 2)));
    EXPECT_EQ(2, camera.GetTargetCubeFace()) << "the last face rendered";
    EXPECT_EQ(flatTarget, camera.GetTargetTexture()) << "the camera's own target is back";
    RenderTexture::SetActive(&cube, CubemapFace(2));
    const ColorRGBA32 up = PixelAt(ReadPixels(16, 16), 16, 8, 8);
    EXPECT_EQ(0, up.r);
    EXPECT_EQ(0, up.g);
    EXPECT_EQ(255, up.b) << "face +Y shows the wall above";
    RenderTexture::SetActive(&cube, CubemapFace(0));
    const ColorRGBA32 side = PixelAt(ReadPixels(16, 16), 16, 8, 8);
    EXPECT_EQ(128, side.r) << "face +X shows the clear colour";
}

TEST_F(StandaloneRenderTest, RefusedTargetsAreLoggedAndRenderNothing)
{
    Camera& camera = MakeCamera(Vector3f(0, 0, 0), Quaternionf::identity, ColorRGBAf(0, 0, 0, 1));
    Cubemap* compressed = CreateObjectFromCode<Cubemap>();
    Keep(*compressed);
    ASSERT_TRUE(compressed->InitTexture(16, 16, kTexFormatDXT1, 0, 6));
    RenderTexture& flat = MakeRenderTexture(16, 16, kRTFormatARGB32, kDepthFormat24);
    const struct
    {
        const char* what;
        Cubemap* cubemap;
        RenderTexture* texture;
        const char* message;
    } cases[] = {
        {"null cube map", nullptr, nullptr, "Cubemap is null"},
        {"compressed cube map", compressed, nullptr, "Unsupported cubemap format - needs to be ARGB32 or RGB24"},
        {"two-dimensional render texture", nullptr, &flat, "Render texture must be a cubemap"},
        {"null render texture", nullptr, nullptr, "Render texture must be a cubemap"},
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i)
    {
        const auto& c = cases[i];
        SCOPED_TRACE(c.what);
        LogCapture log;
        const bool result = i < 2 ? camera.StandaloneRenderToCubemap(c.cubemap, 63) : camera.StandaloneRenderToCubemap(c.texture, 63);
        EXPECT_FALSE(result);
        EXPECT_EQ(1, log.Count(c.message));
        EXPECT_EQ(-1, camera.GetTargetCubeFace()) << "nothing of the camera changed";
    }
}
