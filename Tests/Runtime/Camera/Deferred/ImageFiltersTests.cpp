// Image filters on llvmpipe: chains ordered by component index, a final chain run through ping-pong
// temporaries into the camera's target, an after-opaque filter whose output the transparent objects
// are drawn into and that is copied to the target when no final filter follows, the switch to 8-bit
// targets after a filter that turns HDR into LDR, blits by pass with the bad-pass error, and the
// texture coordinates of a multi-tap blit read back as colours.

#include <cmath>
#include <set>

#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/RenderLoops/Skybox.h"
#include "Runtime/Camera/SceneRenderer.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Textures/RenderBufferManager.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Tests/Runtime/Camera/Deferred/DeferredTestSupport.h"
#include "Tests/Support/Engine/LogCapture.h"

namespace
{
// What each filter of a chain saw.
struct FilterCall
{
    int filter;
    RenderTexture* input;
    RenderTexture* output;
    RenderTextureFormat outputFormat;
};
std::vector<FilterCall> s_FilterCalls;
Nerin::Material* s_FilterMaterial = nullptr;

// The filter's number is its component's index in the game object.
int FilterNumber(Object* component)
{
    Nerin::Component* c = static_cast<Nerin::Component*>(component);
    return c->GetGameObjectPtr()->GetComponentIndex(c);
}

void LoggingFilter(Object* component, RenderTexture* source, RenderTexture* destination)
{
    s_FilterCalls.push_back({FilterNumber(component), source, destination, destination != nullptr ? destination->GetColorFormat() : kRTFormatARGB32});
    ImageFilters::Blit(source, destination, s_FilterMaterial, -1, true);
}

void OtherCallback(Object*, RenderTexture*, RenderTexture*) {}

// Adds 0.25 to green.
const char kAddGreenShader[] = R"(Shader "Test/AddGreen" {
  Properties { _MainTex ("Texture", 2D) = "white" {} }
  SubShader {
    Pass {
      ZTest Always Cull Off ZWrite Off
      SetTexture [_MainTex] { constantColor (0,0.25,0,0) combine texture + constant }
    }
  }
}
)";

// Three passes, each adding 0.2 (51 / 255) to green on what is there.
const char kThreePassShader[] = R"(Shader "Test/ThreePasses" {
  Properties { _MainTex ("Texture", 2D) = "white" {} }
  SubShader {
    Pass { ZTest Always Cull Off ZWrite Off Blend One One SetTexture [_MainTex] { constantColor (0,0.2,0,0) combine constant } }
    Pass { ZTest Always Cull Off ZWrite Off Blend One One SetTexture [_MainTex] { constantColor (0,0.2,0,0) combine constant } }
    Pass { ZTest Always Cull Off ZWrite Off Blend One One SetTexture [_MainTex] { constantColor (0,0.2,0,0) combine constant } }
  }
}
)";

// The first two texture-coordinate sets as the colour.
const char kTapCoordinatesShader[] = R"(Shader "Test/TapCoordinates" {
  SubShader {
    Pass {
      ZTest Always Cull Off ZWrite Off
      Program "vp" { SubProgram "opengl " { Bind "vertex" Vertex Bind "texcoord" TexCoord0 Bind "texcoord1" TexCoord1 "!!GLSL
varying vec4 xlv_T0;
varying vec4 xlv_T1;
#ifdef VERTEX
void main() {
  gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
  xlv_T0 = gl_MultiTexCoord0;
  xlv_T1 = gl_MultiTexCoord1;
}
#endif
#ifdef FRAGMENT
void main() {
  gl_FragColor = vec4(xlv_T0.xy, xlv_T1.xy);
}
#endif
" } }
    }
  }
}
)";

class ImageFiltersTest : public EffectsGLTest
{
protected:
    void SetUp() override
    {
        EffectsGLTest::SetUp();
        s_FilterCalls.clear();
        s_FilterMaterial = nullptr;
        RegisterBlitCopy();
    }

    // Adds `count` components that each carry one filter of the chain (component indices 2 upwards: the
    // Transform and the Camera come first).
    void AddFilters(Camera& camera, int count, bool afterOpaque, int transformsToLDRAt = -1)
    {
        for (int i = 0; i < count; ++i)
        {
            // Disabled skyboxes: components that draw nothing, several on one game object.
            Nerin::Component* holder = AddComponentUnchecked(*camera.GetGameObjectPtr(), ClassID(Skybox), nullptr, nullptr);
            ASSERT_NE(nullptr, holder);
            if (Behaviour* behaviour = dynamic_cast<Behaviour*>(holder))
                behaviour->SetEnabled(false);
            ImageFilter filter;
            filter.component = holder;
            filter.callback = &LoggingFilter;
            filter.afterOpaque = afterOpaque;
            filter.transformsToLDR = i == transformsToLDRAt;
            camera.AddImageFilter(filter);
        }
    }

    void Render(Camera& camera)
    {
        SceneRenderer::UpdateAllRenderersInternal();
        camera.Cull();
        camera.Render(kCameraRenderBindTarget);
    }
};
} // namespace

TEST_F(ImageFiltersTest, ChainsFollowComponentOrderWithLaterAdditionsLastOnTies)
{
    Nerin::GameObject& go = MakeGameObject("Holder", Vector3f(0, 0, 0));
    std::vector<Nerin::Component*> components;
    for (int i = 0; i < 3; ++i)
        components.push_back(AddComponentUnchecked(go, ClassID(Skybox), nullptr, nullptr));
    ASSERT_NE(nullptr, components[2]);
    // Component indices: 1, 2, 3 (the Transform is 0).
    auto filter = [&](int component, ImageFilterCallback callback, bool afterOpaque) {
        ImageFilter f;
        f.component = components[size_t(component)];
        f.callback = callback;
        f.afterOpaque = afterOpaque;
        return f;
    };
    ImageFilters filters;
    filters.AddImageFilter(filter(1, &LoggingFilter, false));
    filters.AddImageFilter(filter(2, &LoggingFilter, false));
    filters.AddImageFilter(filter(0, &LoggingFilter, false));
    filters.AddImageFilter(filter(1, &OtherCallback, false));  // same index as the first: goes after it
    filters.AddImageFilter(filter(2, &LoggingFilter, true));

    auto order = [&](const std::vector<ImageFilter>& chain) {
        std::vector<std::pair<int, bool>> out;
        for (const ImageFilter& f : chain)
            out.push_back({static_cast<Nerin::Component*>(f.component)->GetGameObjectPtr()->GetComponentIndex(
                               static_cast<Nerin::Component*>(f.component)),
                           f.callback == &OtherCallback});
        return out;
    };
    const std::vector<std::pair<int, bool>> finalOrder = {{1, false}, {2, false}, {2, true}, {3, false}};
    EXPECT_EQ(finalOrder, order(filters.GetFinalFilters()));
    ASSERT_EQ(1u, filters.GetAfterOpaqueFilters().size());

    // Removing a filter that was never added changes nothing; removing by component and callback takes
    // it out of both chains and keeps the rest in order.
    filters.RemoveImageFilter(filter(0, &OtherCallback, false));
    EXPECT_EQ(finalOrder, order(filters.GetFinalFilters()));
    filters.RemoveImageFilter(filter(2, &LoggingFilter, false));  // component index 3, in both chains
    const std::vector<std::pair<int, bool>> afterRemoval = {{1, false}, {2, false}, {2, true}};
    EXPECT_EQ(afterRemoval, order(filters.GetFinalFilters()));
    EXPECT_TRUE(filters.GetAfterOpaqueFilters().empty());
}

TEST_F(ImageFiltersTest, FinalChainRunsInOrderThroughTwoTemporariesIntoTheTarget)
{
    s_FilterMaterial = &MakeMaterial(MakeShader(kAddGreenShader));
    for (int count : {1, 2, 4})
    {
        SCOPED_TRACE(std::to_string(count) + " filters");
        s_FilterCalls.clear();
        Camera& camera = MakeCamera(Vector3f(0, 0, 0), Quaternionf::identity, ColorRGBAf(0.2F, 0.0F, 0.0F, 1.0F));
        AddFilters(camera, count, false);
        RenderTexture* target = static_cast<RenderTexture*>(camera.GetTargetTexture());
        Render(camera);

        ASSERT_EQ(size_t(count), s_FilterCalls.size());
        std::set<RenderTexture*> temporaries;
        for (int i = 0; i < count; ++i)
        {
            const FilterCall& call = s_FilterCalls[size_t(i)];
            EXPECT_EQ(i + 2, call.filter) << "component order";
            ASSERT_NE(nullptr, call.input);
            EXPECT_NE(target, call.input);
            if (i > 0)
            {
                EXPECT_EQ(s_FilterCalls[size_t(i - 1)].output, call.input) << "each filter reads what the one before wrote";
            }
            temporaries.insert(call.input);
            if (i + 1 < count)
                temporaries.insert(call.output);
        }
        EXPECT_EQ(target, s_FilterCalls.back().output) << "the last filter writes the camera's target";
        EXPECT_LE(temporaries.size(), 2u) << "ping-pong between the camera's own target and one temporary";
        EXPECT_EQ(0, GetRenderBufferManager().GetTakenCount()) << "every temporary goes back to the pool";

        const std::vector<uint8_t> pixels = ReadRenderTexture(*target);
        const ColorRGBA32 seen = PixelAt(pixels, target->GetWidth(), 16, 16);
        EXPECT_NEAR(51, seen.r, 1);
        EXPECT_NEAR(std::min(255, int(std::lround(count * 0.25 * 255))), seen.g, 1) << "each filter added 0.25 to green";
        DestroyObjectHighLevel(camera.GetGameObjectPtr(), true);
    }
}

TEST_F(ImageFiltersTest, AfterOpaqueOutputTakesTheTransparentObjectsAndIsCopiedToTheTarget)
{
    s_FilterMaterial = &MakeMaterial(MakeShader(kAddGreenShader));
    Camera& camera = MakeCamera(Vector3f(0, 0, -5), Quaternionf::identity, ColorRGBAf(0.0F, 0.0F, 0.0F, 1.0F));
    // An opaque red quad on the left, a transparent blue quad on the right.
    MakeQuad(MakeUnlitMaterial(ColorRGBAf(0.8F, 0.0F, 0.0F, 1.0F)), Vector3f(-1.5F, 0, 0), Quaternionf::identity, 2.0F);
    Nerin::Material& blue = MakeUnlitMaterial(ColorRGBAf(0.0F, 0.0F, 0.8F, 1.0F));
    blue.SetCustomRenderQueue(3000);
    MakeQuad(blue, Vector3f(1.5F, 0, 0), Quaternionf::identity, 2.0F);
    AddFilters(camera, 1, true);
    RenderTexture* target = static_cast<RenderTexture*>(camera.GetTargetTexture());
    Render(camera);

    ASSERT_EQ(1u, s_FilterCalls.size());
    EXPECT_NE(target, s_FilterCalls[0].output) << "with no final filter the after-opaque output is a temporary";
    const std::vector<uint8_t> pixels = ReadRenderTexture(*target);
    const int w = target->GetWidth();
    const ColorRGBA32 left = PixelAt(pixels, w, w / 2 - 9, w / 2), right = PixelAt(pixels, w, w / 2 + 9, w / 2),
                      empty = PixelAt(pixels, w, w / 2, w - 2);
    EXPECT_NEAR(204, left.r, 1);
    EXPECT_NEAR(64, left.g, 1) << "the opaque quad went through the filter";
    EXPECT_NEAR(204, right.b, 1);
    EXPECT_NEAR(0, right.g, 1) << "the transparent quad was drawn after it";
    EXPECT_NEAR(64, empty.g, 1) << "the cleared background went through the filter";
    EXPECT_EQ(0, GetRenderBufferManager().GetTakenCount());
}

TEST_F(ImageFiltersTest, TransformsToLDRSwitchesTheFollowingOutputsToEightBit)
{
    const RenderTextureFormat hdr = GetGfxDevice().GetDefaultHDRRTFormat();
    if (!gGraphicsCaps.supportsRenderTextureFormat[hdr])
        GTEST_SKIP() << "no HDR render textures";
    s_FilterMaterial = &MakeMaterial(MakeShader(kAddGreenShader));
    Camera& camera = MakeCamera(Vector3f(0, 0, 0), Quaternionf::identity, ColorRGBAf(0.0F, 0.0F, 0.0F, 1.0F));
    camera.SetHDR(true);
    AddFilters(camera, 4, false, 1);
    Render(camera);

    ASSERT_EQ(4u, s_FilterCalls.size());
    EXPECT_EQ(hdr, s_FilterCalls[0].input->GetColorFormat()) << "the camera rendered into an HDR target";
    EXPECT_EQ(hdr, s_FilterCalls[0].outputFormat);
    EXPECT_EQ(GetGfxDevice().GetDefaultRTFormat(), s_FilterCalls[1].outputFormat) << "the LDR filter writes 8 bits";
    EXPECT_EQ(GetGfxDevice().GetDefaultRTFormat(), s_FilterCalls[2].outputFormat) << "and so does every filter after it";
    EXPECT_NE(s_FilterCalls[1].input, s_FilterCalls[2].output) << "the HDR input of the LDR filter is given back, not reused";
    EXPECT_EQ(0, GetRenderBufferManager().GetTakenCount());
}

TEST_F(ImageFiltersTest, BlitDrawsOnePassOrEveryPassAndRefusesBadPasses)
{
    Nerin::Material& material = MakeMaterial(MakeShader(kThreePassShader));
    RenderTexture& destination = MakeRenderTexture(8, 8, kRTFormatARGB32, kDepthFormatNone);
    const struct
    {
        int pass;
        int green;
        bool error;
    } cases[] = {{-1, 153, false}, {0, 51, false}, {2, 51, false}, {3, 0, true}, {-2, 0, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE("pass " + std::to_string(c.pass));
        RenderTexture::SetActive(&destination);
        const float black[4] = {0, 0, 0, 1};
        GetGfxDevice().Clear(kCameraClearAll, black, 1.0F, 0);
        LogCapture log;
        ImageFilters::Blit(nullptr, &destination, &material, c.pass, true);
        EXPECT_EQ(c.error ? 1 : 0, log.Count("Invalid pass number for Graphics.Blit"));
        const std::vector<uint8_t> pixels = ReadRenderTexture(destination);
        EXPECT_NEAR(c.green, PixelAt(pixels, 8, 4, 4).g, 1);
    }
}

TEST_F(ImageFiltersTest, MultiTapBlitOffsetsEachCoordinateSetByTexels)
{
    Nerin::Material& material = MakeMaterial(MakeShader(kTapCoordinatesShader));
    RenderTexture& source = MakeRenderTexture(16, 8, kRTFormatARGB32, kDepthFormatNone);
    RenderTexture& destination = MakeRenderTexture(16, 16, kRTFormatARGB32, kDepthFormatNone);
    const Vector2f taps[2] = {Vector2f(2.0F, 1.0F), Vector2f(-3.0F, -2.0F)};
    ImageFilters::BlitMultiTap(&source, &destination, &material, 2, taps);
    const std::vector<uint8_t> pixels = ReadRenderTexture(destination);
    for (int x : {4, 9, 12})
        for (int y : {3, 8, 13})
        {
            // The quad spans the target: pixel centres at (x + 0.5) / 16; one texel of the source is 1/16 by 1/8.
            const double u = (x + 0.5) / 16.0, v = (y + 0.5) / 16.0;
            const double expected[4] = {u + 2.0 / 16.0, v + 1.0 / 8.0, u - 3.0 / 16.0, v - 2.0 / 8.0};
            const ColorRGBA32 seen = PixelAt(pixels, 16, x, y);
            const uint8_t got[4] = {seen.r, seen.g, seen.b, seen.a};
            for (int k = 0; k < 4; ++k)
            {
                const double clamped = std::min(1.0, std::max(0.0, expected[k]));
                EXPECT_NEAR(clamped * 255.0, got[k], 1.5) << "pixel " << x << "," << y << " component " << k;
            }
        }
}
