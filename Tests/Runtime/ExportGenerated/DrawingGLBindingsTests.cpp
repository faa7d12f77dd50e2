// Drawing from scripts on llvmpipe, read back: meshes drawn at once with the pass prepared last (all
// sub-meshes or one), nothing without a pass, immediate-mode quads under LoadOrtho with the matrices
// given back by PopMatrix, meshes queued for every camera of the frame or for one, and a script's
// OnRenderImage that inverts the camera's colours through Graphics.Blit.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "External/tintcraft/Library/TintcraftSetup.h"
#include "Runtime/BaseClasses/IsPlaying.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraModule.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/Lighting/LightManager.h"
#include "Runtime/Camera/NerinScene.h"
#include "Runtime/Camera/RenderLoops/RenderSettings.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/SceneRenderer.h"
#include "Runtime/ExportGenerated/ImmediatePassState.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Textures/RenderBufferManager.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Player/QualitySettings.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/RiduRerereviz.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Tests/Runtime/ExportGenerated/BindingsTestEnvironment.h"
#include "Tests/Support/GLScene/GLSceneTest.h"

namespace
{
const char kUnlitShader[] = R"(Shader "Test/DrawUnlit" {
  Properties { _Color ("Color", Color) = (1,1,1,1) }
  SubShader { Pass { Lighting Off Cull Off ZTest Always ZWrite Off Color [_Color] } }
}
)";

const char kInvertShader[] = R"(Shader "Test/DrawInvert" {
  Properties { _MainTex ("Texture", 2D) = "white" {} }
  SubShader {
    Pass {
      ZTest Always Cull Off ZWrite Off
      Program "vp" { SubProgram "opengl " { Bind "vertex" Vertex Bind "texcoord" TexCoord0 "!!GLSL
varying vec2 xlv_UV;
#ifdef VERTEX
void main() { gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex; xlv_UV = gl_MultiTexCoord0.xy; }
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
void main() { gl_FragColor = vec4(vec3(1.0) - texture2D(_MainTex, xlv_UV).rgb, 1.0); }
#endif
" } }
    }
  }
}
)";

const char kBlitCopyShader[] = R"(Shader "Hidden/BlitCopy" {
  Properties { _MainTex ("Texture", 2D) = "white" {} }
  SubShader { Pass { ZTest Always Cull Off ZWrite Off Fog { Mode Off } SetTexture [_MainTex] { combine texture } } }
}
)";

const gltest::Pixel kRed = { 255, 0, 0, 255 };
const gltest::Pixel kBlack = { 0, 0, 0, 0 };

class DrawingGLTest : public GLSceneTest
{
protected:
    void SetUp() override
    {
        GLSceneTest::SetUp();
        if (HasFatalFailure())
            return;
        Quality().shadows = 0;
        Quality().antiAliasing = 0;
        s_CurrentShader = 0;
        s_CurrentChannels = nullptr;
    }

    void TearDown() override
    {
        s_CurrentShader = 0;
        s_CurrentChannels = nullptr;
        SetIsWorldPlaying(false);
        GLSceneTest::TearDown();
    }

    Nerin::Material& MakeRed()
    {
        Nerin::Material& material = MakeMaterial(MakeShader(kUnlitShader));
        static const Tintcraft::FastPropertyName s_Color("_Color");
        material.SetColor(s_Color, ColorRGBAf(1, 0, 0, 1));
        return material;
    }

    // Prepares the material's first pass as Material.SetPass does for scripts.
    static void PreparePass(Nerin::Material& material)
    {
        s_CurrentChannels = material.SetPass(0);
        s_CurrentShader = material.GetShader()->GetInstanceID();
    }

    MonoObject* MakeMesh()
    {
        MonoObject* wrapper = CallScript("DrawingGLScripts", "TwoQuads");
        if (Object* mesh = dynamic_instanceID_cast<Object*>(GetInstanceIDFromScriptingWrapper(wrapper)))
            Keep(*mesh);
        return wrapper;
    }

    RenderTexture& MakeRenderTexture(int size)
    {
        RenderTexture* texture = static_cast<RenderTexture*>(Object::Produce(ClassID(RenderTexture), 0, kMemBaseObject, kObjectCreateDefault));
        texture->Reset();
        texture->SetWidth(size);
        texture->SetHeight(size);
        texture->SetColorFormat(kRTFormatARGB32);
        texture->SetDepthFormat(kDepthFormat24);
        texture->AwakeFromLoad(kDefaultAwakeFromLoad);
        Keep(*texture);
        return *texture;
    }

    // At (0, 0, -5) looking along +z, drawing into its own 32 × 32 texture.
    Camera& MakeCamera(const ColorRGBAf& background)
    {
        Nerin::GameObject* go = CreateGameObjectWithHideFlags("Camera", true, 0, "Transform", nullptr);
        Keep(*go);
        go->QueryTransform()->SetPosition(Vector3f(0, 0, -5));
        Camera& camera = *static_cast<Camera*>(AddComponent(*go, ClassID(Camera), nullptr, nullptr));
        camera.SetNear(0.5F);
        camera.SetFar(60.0F);
        camera.SetFov(60.0F);
        camera.SetClearFlags(Camera::kSolidColor);
        camera.SetBackgroundColor(background);
        camera.SetTargetTexture(&MakeRenderTexture(32));
        return camera;
    }

    static void Render(Camera& camera)
    {
        SceneRenderer::UpdateAllRenderersInternal();
        camera.Cull();
        camera.Render(kCameraRenderBindTarget);
    }

    static ColorRGBA32 TargetPixel(Camera& camera, int x, int y)
    {
        RenderTexture* target = static_cast<RenderTexture*>(camera.GetTargetTexture());
        RenderTexture::SetActive(target);
        uint8_t p[4] = { 0, 0, 0, 0 };
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
        return ColorRGBA32(p[0], p[1], p[2], p[3]);
    }

    // The middle of the left and of the right quad of the two-quad mesh on the 64 × 64 target.
    static void ExpectHalves(gltest::Pixel left, gltest::Pixel right)
    {
        gltest::ExpectPixel(16, 32, left, 1);
        gltest::ExpectPixel(48, 32, right, 1);
    }
};

// Index -1 (the default) draws every sub-mesh, 0 and 1 one each, in both forms of the call.
TEST_F(DrawingGLTest, DrawMeshNowDrawsWithThePreparedPass)
{
    Nerin::Material& red = MakeRed();
    MonoObject* mesh = MakeMesh();
    PreparePass(red);
    struct Case
    {
        const char* method;
        int subMesh;
        gltest::Pixel left;
        gltest::Pixel right;
    };
    const Case cases[] = {
        { "DrawNow", -1, kRed, kRed },
        { "DrawNowSubMesh", -1, kRed, kRed },
        { "DrawNowSubMesh", 0, kRed, kBlack },
        { "DrawNowSubMesh", 1, kBlack, kRed },
        { "DrawNowMatrix", -1, kRed, kRed },
        { "DrawNowMatrix", 0, kRed, kBlack },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.method) + " " + std::to_string(c.subMesh));
        gltest::ResetScene(*device);
        PreparePass(red);
        int subMesh = c.subMesh;
        if (std::string(c.method) == "DrawNow")
            CallScript("DrawingGLScripts", c.method, { mesh });
        else
            CallScript("DrawingGLScripts", c.method, { mesh, &subMesh });
        ExpectHalves(c.left, c.right);
    }

    // With a pass the mesh is required.
    MonoObject* exception = nullptr;
    CallScript("DrawingGLScripts", "DrawNow", { nullptr }, &exception);
    EXPECT_EQ("System.NullReferenceException", ExceptionClassName(exception));
}

// Before any pass, and after the prepared pass's shader is gone, the call logs and draws nothing; the
// mesh is not looked at, so a null one raises nothing.
TEST_F(DrawingGLTest, DrawMeshNowWithoutAPassDrawsNothing)
{
    MonoObject* mesh = MakeMesh();
    const int none = -1;
    for (MonoObject* argument : { mesh, static_cast<MonoObject*>(nullptr) })
    {
        gltest::ResetScene(*device);
        LogCapture log;
        CallScript("DrawingGLScripts", "DrawNowMatrix", { argument, const_cast<int*>(&none) });
        EXPECT_EQ(std::vector<std::string>{ "DrawMesh requires material.SetPass before!" }, log.Messages());
        ExpectHalves(kBlack, kBlack);
    }

    Nerin::Material& red = MakeRed();
    PreparePass(red);
    DestroySingleObject(red.GetShader());
    gltest::ResetScene(*device);
    LogCapture log;
    CallScript("DrawingGLScripts", "DrawNow", { mesh });
    EXPECT_EQ(std::vector<std::string>{ "DrawMesh requires material.SetPass before!" }, log.Messages());
    ExpectHalves(kBlack, kBlack);
}

// The quad covers the left half of the target in LoadOrtho's coordinates; the matrices loaded before
// are current again after PopMatrix.
TEST_F(DrawingGLTest, ImmediateQuadsUnderLoadOrtho)
{
    Nerin::Material& red = MakeRed();
    Matrix4x4f view = Matrix4x4f::identity;
    view.Get(0, 3) = 0.25F;
    Matrix4x4f projection = Matrix4x4f::identity;
    projection.Get(1, 1) = 2.0F;
    device->SetViewMatrix(view.GetPtr());
    device->SetProjectionMatrix(projection);
    PreparePass(red);
    CallScript("DrawingGLScripts", "OrthoQuad");
    gltest::ExpectPixel(16, 32, kRed, 1);
    gltest::ExpectPixel(48, 32, kBlack, 1);
    gltest::ExpectPixel(16, 60, kRed, 1);
    const std::vector<float> expectedView(view.GetPtr(), view.GetPtr() + 16);
    const std::vector<float> expectedProjection(projection.GetPtr(), projection.GetPtr() + 16);
    EXPECT_EQ(expectedView, std::vector<float>(device->GetViewMatrix(), device->GetViewMatrix() + 16));
    EXPECT_EQ(expectedProjection, std::vector<float>(device->GetProjectionMatrix(), device->GetProjectionMatrix() + 16));
}

// Queued without a camera the mesh reaches every camera that renders this frame; queued for one
// camera, only that one; after the frame the queues are empty.
TEST_F(DrawingGLTest, QueuedMeshesReachTheirCameras)
{
    Nerin::Material& red = MakeRed();
    MonoObject* mesh = MakeMesh();
    MonoObject* material = ObjectToScriptingObjectImpl(&red);
    const ColorRGBAf blue(0, 0, 1, 1);
    Camera* cameras[2] = { &MakeCamera(blue), &MakeCamera(blue) };
    struct Case
    {
        const char* label;
        int queuedFor; // -1: every camera
    };
    for (Case c : { Case{ "every camera", -1 }, Case{ "first camera", 0 }, Case{ "second camera", 1 } })
    {
        SCOPED_TRACE(c.label);
        MonoObject* camera = c.queuedFor < 0 ? nullptr : ObjectToScriptingObjectImpl(cameras[c.queuedFor]);
        CallScript("DrawingGLScripts", "Queue", { mesh, material, camera });
        for (int i = 0; i < 2; ++i)
        {
            SCOPED_TRACE(i);
            Render(*cameras[i]);
            const bool drawn = c.queuedFor < 0 || c.queuedFor == i;
            // Sub-mesh 0 (the default) is the left quad, left of the middle; the right stays clear.
            EXPECT_EQ(drawn ? ColorRGBA32(255, 0, 0, 255) : ColorRGBA32(0, 0, 255, 255), TargetPixel(*cameras[i], 13, 16));
            EXPECT_EQ(ColorRGBA32(0, 0, 255, 255), TargetPixel(*cameras[i], 19, 16));
        }
        ClearFrameIntermediateRenderers();
        Render(*cameras[0]);
        EXPECT_EQ(ColorRGBA32(0, 0, 255, 255), TargetPixel(*cameras[0], 13, 16)) << "the next frame draws it no more";
    }
}

// A render texture's buffers read as the active ones select it again; the screen's are (0, none).
TEST_F(DrawingGLTest, RenderTargetsFromBuffers)
{
    RenderTexture& texture = MakeRenderTexture(16);
    const std::string ofTexture = std::to_string(texture.GetInstanceID()) + " surface";
    ExpectChecks(CallScriptString("DrawingGLScripts", "TargetBuffers", { ObjectToScriptingObjectImpl(&texture) }),
                 {
                     { "texture colour", ofTexture },
                     { "texture depth", ofTexture },
                     { "screen colour", "0 none" },
                     { "screen depth", "0 none" },
                     { "buffers selected", ofTexture },
                     { "screen buffers selected", "0 none" },
                     { "buffer list selected", ofTexture },
                     { "screen list selected", "0 none" },
                 });
    EXPECT_EQ(nullptr, RenderTexture::GetActive());
}

// The plain blit copies the source into the destination.
TEST_F(DrawingGLTest, BlitCopies)
{
    MakeShader(kBlitCopyShader, true);
    RenderTexture& source = MakeRenderTexture(16);
    RenderTexture& destination = MakeRenderTexture(16);
    RenderTexture::SetActive(&source);
    const float green[4] = { 0.0F, 1.0F, 0.0F, 1.0F };
    device->Clear(kGfxClearAll, green, 1.0F, 0);
    CallScript("DrawingGLScripts", "Copy", { ObjectToScriptingObjectImpl(&source), ObjectToScriptingObjectImpl(&destination) });
    RenderTexture::SetActive(&destination);
    gltest::ExpectPixel(8, 8, { 0, 255, 0, 255 }, 1);
}

MonoScript* InvertingScript()
{
    static MonoScript* s_Script = nullptr;
    if (s_Script == nullptr)
    {
        s_Script = NERIN_NEW(MonoScript, kMemBaseObject)(kMemBaseObject, kObjectCreateDefault);
        Object::AllocateAndAssignInstanceID(s_Script);
        s_Script->Reset();
        s_Script->Init(NerinStr(), "InvertingFilter", "", "GameScripts.dll", false);
        s_Script->AwakeFromLoad(kDefaultAwakeFromLoad);
    }
    return s_Script;
}

// The script's filter joins the camera's chain when it is added, and its blit through the inverting
// material gives the camera's target the inverted background.
TEST_F(DrawingGLTest, ScriptImageFilterInvertsTheFrame)
{
    MakeShader(kBlitCopyShader, true);
    Nerin::Material& invert = MakeMaterial(MakeShader(kInvertShader));
    MonoObject* material = ObjectToScriptingObjectImpl(&invert);
    CallScript("InvertingFilter", "Use", { material });
    SetIsWorldPlaying(true);
    Camera& camera = MakeCamera(ColorRGBAf(0.2F, 0.4F, 0.8F, 1.0F));
    RiduRerereviz* behaviour = NERIN_NEW(RiduRerereviz, kMemBaseObject)(kMemBaseObject, kObjectCreateDefault);
    Object::AllocateAndAssignInstanceID(behaviour);
    behaviour->Reset();
    behaviour->SetScript(PPtr<MonoScript>(InvertingScript()));
    Nerin::GameObject::AddComponentInternal(*camera.GetGameObjectPtr(), *behaviour);
    behaviour->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    ASSERT_NE(nullptr, camera.GetImageFilters());
    ASSERT_TRUE(camera.GetImageFilters()->HasImageFilter());

    LogCapture log;
    Render(camera);
    EXPECT_EQ(1, CallScriptInt("InvertingFilter", "Calls"));
    EXPECT_TRUE(log.Messages().empty()) << log.Messages().front();
    const ColorRGBA32 seen = TargetPixel(camera, 16, 16);
    EXPECT_NEAR(204, seen.r, 2);
    EXPECT_NEAR(153, seen.g, 2);
    EXPECT_NEAR(51, seen.b, 2);
}
} // namespace
