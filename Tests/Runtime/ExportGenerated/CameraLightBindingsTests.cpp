// Camera and light bindings on live components: settings reach the engine objects, conversions agree
// with numpy, renders on request reach the device, and the failures scripts see.

#include <gtest/gtest.h>

#include <sstream>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Lighting/Light.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Interfaces/IScriptingObjectBinding.h"
#include "Runtime/Textures/CubemapTexture.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Player/QualitySettings.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Tests/Runtime/ExportGenerated/BindingsTestEnvironment.h"
#include "Tests/Runtime/ExportGenerated/CameraConversionCases.h"
#include "Tests/Support/RecordingGfxDevice/RecordingGfxDevice.h"

namespace
{
// Render surfaces of this device have the size written in their handle: width in the low 16 bits,
// height above.
class SizedSurfaceDevice : public RecordingGfxDevice
{
public:
    void GetRenderSurfaceExt(RenderSurfaceHandle rs, int* w, int* h) override
    {
        *w = int(rs.object & 0xFFFF);
        *h = int(rs.object >> 16);
    }
};

struct ScriptRenderBuffer
{
    int renderTextureInstanceID;
    uintptr_t surface;
};

class CameraLightBindings : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GetRenderManager().SetWindowRect(Rectf(0.0F, 0.0F, 640.0F, 480.0F));
        m_Quality = CreateObjectFromCode<QualitySettings>();
        SetManagerPtrInContext(ManagerContext::kQualitySettings, m_Quality);
        SetGfxDevice(&m_Device);
    }
    void TearDown() override
    {
        SetGfxDevice(nullptr);
        for (int id : m_Ids)
            if (Object* object = Object::IDToPointerNoThreadCheck(id))
            {
                if (Nerin::GameObject* go = dynamic_cast<Nerin::GameObject*>(object))
                    DestroyObjectHighLevel(go);
                else
                    DestroySingleObject(object);
            }
        SetManagerPtrInContext(ManagerContext::kQualitySettings, nullptr);
        DestroySingleObject(m_Quality);
    }
    template<class T>
    T& Make(const char* name, const char* component)
    {
        Nerin::GameObject* go = CreateGameObject(name, "Transform", component, nullptr);
        m_Ids.push_back(go->GetInstanceID());
        return go->GetComponent<T>();
    }
    template<class T>
    T& MakeAsset()
    {
        T* object = CreateObjectFromCode<T>();
        m_Ids.push_back(object->GetInstanceID());
        return *object;
    }
    static MonoObject* W(Object& o) { return ObjectToScriptingObjectImpl(&o); }
    static std::vector<float> Floats(const std::string& text)
    {
        std::istringstream in(text);
        std::vector<float> values;
        float v;
        while (in >> v)
            values.push_back(v);
        return values;
    }

    SizedSurfaceDevice m_Device;
    QualitySettings* m_Quality = nullptr;
    std::vector<int> m_Ids;
};
}

// The shortcut makes the transform's wrapper on first use; the position set through it reaches the
// camera's handler for transform changes.
TEST_F(CameraLightBindings, CameraMovedThroughItsComponentShortcut)
{
    Camera& camera = Make<Camera>("Viewer", "Camera");
    ASSERT_EQ(nullptr, camera.GetGameObject().GetComponent<Transform>().GetCachedScriptingObject());
    ExpectChecks(CallScriptString("CameraScripts", "MoveThroughComponent", { W(camera) }),
                 { { "same wrapper", "True" }, { "game object's", "True" }, { "view before", "0.000" }, { "view after", "-5.000" } });
    EXPECT_FLOAT_EQ(5.0F, camera.GetGameObject().GetComponent<Transform>().GetPosition().x);
}

// A camera added to a game object whose transform scripts already moved hears the moves that follow.
TEST_F(CameraLightBindings, CameraAddedAfterAMoveHearsTheNextOnes)
{
    Nerin::GameObject* go = CreateGameObject("Bare", "Transform", nullptr);
    m_Ids.push_back(go->GetInstanceID());
    Transform& t = go->GetComponent<Transform>();
    ExpectChecks(CallScriptString("CameraScripts", "CameraAddedAfterAMove", { W(t) }),
                 { { "view before", "-1.000" }, { "view after the shortcut's move", "-5.000" }, { "view after the mover's step", "-7.000" } });
    EXPECT_FLOAT_EQ(7.0F, t.GetPosition().x);
}

TEST_F(CameraLightBindings, CameraSettingsRoundTripAndReachTheCamera)
{
    Camera& camera = Make<Camera>("Camera", "Camera");
    ExpectChecks(CallScriptString("CameraScripts", "SetAndRead", { W(camera) }),
                 { { "fieldOfView", "42.000" }, { "nearClipPlane", "0.500" }, { "farClipPlane", "500.000" }, { "renderingPath", "VertexLit" },
                   { "orthographicSize", "7.000" }, { "orthographic", "True" }, { "transparencySortMode", "Orthographic" }, { "depth", "3.000" },
                   { "aspect", "2.000" }, { "cullingMask", "85" }, { "eventMask", "51" }, { "backgroundColor", "0.100 0.200 0.300 0.400" },
                   { "rect", "0.100 0.200 0.500 0.600" }, { "clearFlags", "Depth" }, { "useOcclusionCulling", "False" },
                   { "layerCullSpherical", "True" }, { "depthTextureMode", "Depth" }, { "clearStencilAfterLightingPass", "True" },
                   { "layerCullDistances", "32 9.000" }, { "velocity", "0.000 0.000 0.000" } });
    EXPECT_FLOAT_EQ(42.0F, camera.GetFov());
    EXPECT_FLOAT_EQ(0.5F, camera.GetNear());
    EXPECT_FLOAT_EQ(500.0F, camera.GetFar());
    EXPECT_EQ(0, camera.GetRenderingPath());
    EXPECT_TRUE(camera.GetHDR());
    EXPECT_FLOAT_EQ(7.0F, camera.GetOrthographicSize());
    EXPECT_TRUE(camera.GetOrthographic());
    EXPECT_EQ(2, camera.GetTransparencySortMode());
    EXPECT_FLOAT_EQ(3.0F, camera.GetDepth());
    EXPECT_FLOAT_EQ(2.0F, camera.GetAspect());
    EXPECT_EQ(0x55u, camera.GetCullingMask());
    EXPECT_EQ(0x33u, camera.GetEventMask());
    EXPECT_FLOAT_EQ(0.3F, camera.GetBackgroundColor().b);
    EXPECT_FLOAT_EQ(0.6F, camera.GetNormalizedViewportRect().height);
    EXPECT_EQ(3, camera.GetClearFlags());
    EXPECT_FALSE(camera.GetUseOcclusionCulling());
    EXPECT_TRUE(camera.GetLayerCullSpherical());
    EXPECT_EQ(1u, camera.GetDepthTextureMode());
    EXPECT_TRUE(camera.GetClearStencilAfterLightingPass());
    EXPECT_FLOAT_EQ(9.0F, camera.GetLayerCullDistances()[5]);
}

TEST_F(CameraLightBindings, PixelRectMatricesAndResets)
{
    Camera& camera = Make<Camera>("Camera", "Camera");
    ExpectChecks(CallScriptString("CameraScripts", "PixelsAndMatrices", { W(camera) }),
                 { { "rect", "0.100 0.100 0.500 0.500" }, { "pixelRect", "64.000 48.000 320.000 240.000" }, { "pixelWidth", "320.000" },
                   { "pixelHeight", "240.000" }, { "worldToCameraMatrix", "5.000" }, { "cameraToWorldMatrix", "-5.000" },
                   { "after ResetWorldToCameraMatrix", "0.000" }, { "projectionMatrix", "3.000" }, { "aspect after ResetAspect", "1.333" } });
    EXPECT_TRUE(camera.IsViewFromTransform());
    EXPECT_TRUE(camera.IsProjectionFromSettings());
    EXPECT_TRUE(camera.IsAspectFromViewport());
}

TEST_F(CameraLightBindings, StaticsTargetsReplacementAndCopy)
{
    Camera& camera = Make<Camera>("Main", "Camera");
    camera.GetGameObject().SetTag(5);
    Camera& other = Make<Camera>("Other", "Camera");
    other.GetGameObject().SetTag(0);
    Shader& shader = MakeAsset<Shader>();
    LogCapture log;
    ExpectChecks(CallScriptString("CameraScripts", "Statics", { W(camera), W(other), W(shader) }),
                 { { "main", "True" }, { "current", "True" }, { "allCameras", "2" }, { "first camera", "True" }, { "GetScreenWidth", "0.000" },
                   { "GetScreenHeight", "0.000" }, { "IsFiltered", "True" }, { "actualRenderingPath", "VertexLit" }, { "hdr", "False" },
                   { "targetTexture", "True" }, { "fieldOfView after CopyFrom", "77.000" } });
    EXPECT_EQ(1, log.Count("Camera to copy from must not be null"));
    EXPECT_EQ(shader.GetInstanceID(), camera.GetReplacementShaderInstanceID());
    EXPECT_EQ("RenderType", camera.GetReplacementTag());
    EXPECT_FALSE(m_Device.CallsStartingWith("Clear").empty());
    CallScript("CameraScripts", "ResetReplacement", { W(camera) });
    EXPECT_EQ(0, camera.GetReplacementShaderInstanceID());
    EXPECT_EQ("", camera.GetReplacementTag());
}

// Buffers of different sizes, or of different kinds, log and leave the target alone, even for a
// destroyed camera; matching screen buffers reach the camera.
TEST_F(CameraLightBindings, TargetBuffersMustMatch)
{
    Camera& camera = Make<Camera>("Camera", "Camera");
    MonoObject* wrapper = W(camera);
    Texture2D& notARenderTexture = MakeAsset<Texture2D>();
    RenderTexture& target = MakeAsset<RenderTexture>();
    struct Row
    {
        ScriptRenderBuffer color, depth;
        const char* message;
    };
    const uintptr_t small = 64 | (32 << 16), large = 128 | (32 << 16);
    const int texture = target.GetInstanceID();
    // A buffer of a texture that is not a render texture counts as the screen's.
    const int other = notARenderTexture.GetInstanceID();
    const Row rows[] = {
        { { 0, small }, { 0, large }, "Camera.SetTargetBuffers can only accept RenderBuffers with same ext." },
        { { texture, small }, { 0, small }, "You're trying to set color buffer from the RenderTexture and depth buffer from the screen." },
        { { texture, small }, { other, small }, "You're trying to set color buffer from the RenderTexture and depth buffer from the screen." },
        { { 0, small }, { texture, small }, "You're trying to set color buffer from the screen and depth buffer from the RenderTexture." },
        { { 0, small }, { 0, small }, nullptr },
    };
    for (const Row& row : rows)
    {
        LogCapture log;
        ScriptRenderBuffer color = row.color, depth = row.depth;
        CallScript("CameraScripts", "SetTargetBuffers", { wrapper, &color, &depth });
        if (row.message != nullptr)
        {
            EXPECT_EQ(1, log.Count(row.message));
            EXPECT_EQ(0u, camera.GetTargetColorSurface().object);
        }
        else
        {
            EXPECT_TRUE(log.Messages().empty());
            EXPECT_EQ(small, camera.GetTargetColorSurface().object);
        }
    }
    (void)notARenderTexture;
    DestroyObjectHighLevel(&camera.GetGameObject());
    LogCapture log;
    ScriptRenderBuffer color = { 0, small }, depth = { 0, large };
    MonoObject* exception = nullptr;
    CallScript("CameraScripts", "SetTargetBuffers", { wrapper, &color, &depth }, &exception);
    EXPECT_EQ(nullptr, exception);
    EXPECT_EQ(1, log.Count("Camera.SetTargetBuffers can only accept RenderBuffers with same ext."));
}

// The array is checked before the camera: a destroyed camera with a bad array raises the array's message.
TEST_F(CameraLightBindings, CullDistanceArrayIsCheckedFirst)
{
    Camera& camera = Make<Camera>("Camera", "Camera");
    MonoObject* wrapper = W(camera);
    DestroyObjectHighLevel(&camera.GetGameObject());
    struct Row
    {
        int length;
        const char* result;
    };
    const Row rows[] = {
        { 31, "NerinException: ' Array needs to contain exactly 32 floats for layerCullDistances.'" },
        { 33, "NerinException: ' Array needs to contain exactly 32 floats for layerCullDistances.'" },
        { -1, "NullReferenceException: '(null)'" },
        { 32, "NullReferenceException: ''" },
    };
    for (const Row& row : rows)
    {
        int length = row.length;
        EXPECT_EQ(row.result, CallScriptString("CameraScripts", "CullDistances", { wrapper, &length })) << row.length;
    }
}

TEST_F(CameraLightBindings, ConversionsAndRaysAgreeWithNumpy)
{
    Camera& camera = Make<Camera>("Camera", "Camera");
    Transform& transform = camera.GetGameObject().GetComponent<Transform>();
    transform.SetPosition(Vector3f(kCameraCasePosition[0], kCameraCasePosition[1], kCameraCasePosition[2]));
    transform.SetRotation(AxisAngleToQuaternion(Vector3f(0.0F, 1.0F, 0.0F), kCameraCaseAngle * kDeg2Rad));
    camera.SetNear(kCameraCaseClip[0]);
    camera.SetFar(kCameraCaseClip[1]);
    camera.SetFov(kCameraCaseClip[2]);
    camera.SetOrthographicSize(kCameraCaseClip[3]);
    Vector3f world(kCameraCaseInputs[0], kCameraCaseInputs[1], kCameraCaseInputs[2]);
    Vector3f viewport(kCameraCaseInputs[3], kCameraCaseInputs[4], kCameraCaseInputs[5]);
    Vector3f screen(kCameraCaseInputs[6], kCameraCaseInputs[7], kCameraCaseInputs[8]);
    for (bool orthographic : { false, true })
    {
        camera.SetOrthographic(orthographic);
        const float* expected = orthographic ? kCameraCaseOrthographic : kCameraCasePerspective;
        std::vector<float> got = Floats(CallScriptString("CameraScripts", "Convert", { W(camera), &world, &viewport, &screen }));
        ASSERT_EQ(30u, got.size());
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_NEAR(expected[i], got[i], 2e-3F * std::max(1.0F, std::fabs(expected[i])))
                << kCameraCaseLabels[i] << " component " << i << (orthographic ? " orthographic" : " perspective");
    }
}

TEST_F(CameraLightBindings, DestroyedCameraAndLightRaiseTheEmptyNullReference)
{
    Camera& camera = Make<Camera>("Camera", "Camera");
    Camera& live = Make<Camera>("Live", "Camera");
    Light& light = Make<Light>("Light", "Light");
    MonoObject* cameraWrapper = W(camera);
    MonoObject* lightWrapper = W(light);
    DestroyObjectHighLevel(&camera.GetGameObject());
    DestroyObjectHighLevel(&light.GetGameObject());
    EXPECT_EQ("", CallScriptString("CameraScripts", "DestroyedCamera", { cameraWrapper, W(live) }));
    EXPECT_EQ("", CallScriptString("LightScripts", "Destroyed", { lightWrapper }));
}

TEST_F(CameraLightBindings, LightSettingsRoundTripAndReachTheLight)
{
    Light& light = Make<Light>("Light", "Light");
    Texture2D& cookie = MakeAsset<Texture2D>();
    ExpectChecks(CallScriptString("LightScripts", "SetAndRead", { W(light), W(cookie) }),
                 { { "type", "Spot" }, { "color", "0.500 0.250 1.000 1.000" }, { "intensity", "2.000" }, { "shadows", "Soft" },
                   { "shadowStrength", "0.750" }, { "shadowBias", "0.125" }, { "shadowSoftness", "3.000" }, { "shadowSoftnessFade", "1.500" },
                   { "range", "12.000" }, { "spotAngle", "45.000" }, { "cookie", "True" }, { "flare", "True" }, { "renderMode", "ForcePixel" },
                   { "alreadyLightmapped", "True" }, { "cullingMask", "6" }, { "pixelLightCount", "3" } });
    EXPECT_EQ(kLightSpot, light.GetType());
    EXPECT_FLOAT_EQ(0.25F, light.GetColor().g);
    EXPECT_FLOAT_EQ(2.0F, light.GetIntensity());
    EXPECT_EQ(2, light.GetShadows());
    EXPECT_FLOAT_EQ(0.75F, light.GetShadowSettings().m_Strength);
    EXPECT_FLOAT_EQ(0.125F, light.GetShadowSettings().m_Bias);
    EXPECT_FLOAT_EQ(3.0F, light.GetShadowSettings().m_Softness);
    EXPECT_FLOAT_EQ(1.5F, light.GetShadowSettings().m_SoftnessFade);
    EXPECT_FLOAT_EQ(12.0F, light.GetRange());
    EXPECT_FLOAT_EQ(45.0F, light.GetSpotAngle());
    EXPECT_EQ(&cookie, light.GetCookie());
    EXPECT_EQ(1, int(light.GetRenderMode()));
    EXPECT_TRUE(light.GetActuallyLightmapped());
    EXPECT_EQ(6u, light.GetCullingMask());
    EXPECT_EQ(3, m_Quality->GetCurrent().pixelLightCount);
}

TEST_F(CameraLightBindings, RangeBelowZeroStoresZero)
{
    Light& light = Make<Light>("Light", "Light");
    const struct
    {
        float value;
        const char* stored;
    } rows[] = { { -5.0F, "0.000" }, { 0.0F, "0.000" }, { std::nanf(""), "0.000" }, { 2.5F, "2.500" } };
    for (const auto& row : rows)
    {
        float value = row.value;
        EXPECT_EQ(row.stored, CallScriptString("LightScripts", "Range", { W(light), &value })) << row.value;
        EXPECT_FALSE(std::isnan(light.GetRange()));
    }
}

// The layer is taken modulo 32: layer 33 tests bit 1.
TEST_F(CameraLightBindings, GetLightsTestsTheLayerBitModulo32)
{
    Light& spot = Make<Light>("Spot", "Light");
    spot.SetType(kLightSpot);
    spot.SetCullingMask(1u << 1);
    Light& point = Make<Light>("Point", "Light");
    point.SetType(kLightPoint);
    point.SetCullingMask(1u << 1);
    const struct
    {
        int type, layer, count;
    } rows[] = { { kLightSpot, 1, 1 }, { kLightSpot, 33, 1 }, { kLightSpot, 0, 0 }, { kLightSpot, 32, 0 }, { kLightPoint, 33, 1 },
                 { kLightDirectional, 1, 0 } };
    for (const auto& row : rows)
    {
        int type = row.type, layer = row.layer;
        EXPECT_EQ(row.count, CallScriptInt("LightScripts", "CountLights", { &type, &layer })) << row.type << " " << row.layer;
    }
}

// A wrapper that lost its cached pointer while its camera is still in memory: the leaf getters find the
// camera by its instance ID.
TEST_F(CameraLightBindings, LeafGettersOfAWrapperWithoutItsCachedPointer)
{
    Camera& camera = Make<Camera>("Camera", "Camera");
    camera.SetFov(33.0F);
    MonoObject* wrapper = W(camera);
    SetCachedPtrOnScriptingWrapper(wrapper, nullptr);
    int times = 2;
    EXPECT_FLOAT_EQ(66.0F, CallScriptFloat("CameraScripts", "ReadFieldOfView", { wrapper, &times }));
    SetCachedPtrOnScriptingWrapper(wrapper, &camera);
}

// Rendering on request reaches the device (one clear per render) and leaves the camera's own
// replacement shader alone; only RenderDontRestore leaves the rendered camera current.
TEST_F(CameraLightBindings, RenderOnRequestAndTheCurrentCamera)
{
    Camera& camera = Make<Camera>("Camera", "Camera");
    camera.SetClearFlags(2);
    Shader& shader = MakeAsset<Shader>();
    m_Device.ClearCalls();
    ExpectChecks(CallScriptString("CameraScripts", "RenderOnRequest", { W(camera), W(shader) }),
                 { { "current after Render", "True" }, { "current after RenderWithShader", "True" }, { "current after RenderDontRestore", "True" },
                   { "current after SetupCurrent(null)", "True" }, { "current after SetupCurrent", "True" } });
    EXPECT_EQ(4u, m_Device.CallsStartingWith("Clear").size());
    EXPECT_EQ(0, camera.GetReplacementShaderInstanceID());
    EXPECT_EQ(&camera, GetRenderManager().GetCurrentCameraPtr());
    GetRenderManager().SetCurrentCamera(nullptr);
}

// A missing target logs and returns false before the camera is looked at; a target of the wrong kind
// reaches the camera's own checks.
TEST_F(CameraLightBindings, CubemapRendersCheckTheTargetFirst)
{
    Camera& camera = Make<Camera>("Camera", "Camera");
    Camera& destroyed = Make<Camera>("Destroyed", "Camera");
    MonoObject* destroyedWrapper = W(destroyed);
    DestroyObjectHighLevel(&destroyed.GetGameObject());
    Cubemap& alphaCubemap = MakeAsset<Cubemap>();
    ASSERT_TRUE(alphaCubemap.InitTexture(8, 8, kTexFormatAlpha8, false, 6));
    RenderTexture& flat = MakeAsset<RenderTexture>();
    struct Row
    {
        MonoObject* camera;
        int kind;
        bool withTarget;
        const char* result;
        const char* message;
    };
    const Row rows[] = {
        { W(camera), 0, false, "False", "Cubemap must not be null" },
        { W(camera), 1, false, "False", "Cubemap must not be null" },
        { W(camera), 2, false, "False", "Cubemap must not be null" },
        { W(camera), 3, false, "False", "Cubemap must not be null" },
        { destroyedWrapper, 0, false, "False", "Cubemap must not be null" },
        { destroyedWrapper, 2, false, "False", "Cubemap must not be null" },
        { W(camera), 0, true, "False", "Unsupported cubemap format - needs to be ARGB32 or RGB24" },
        { W(camera), 3, true, "False", "Render texture must be a cubemap" },
        { destroyedWrapper, 1, true, "NullReferenceException: ''", nullptr },
        { destroyedWrapper, 3, true, "NullReferenceException: ''", nullptr },
    };
    for (const Row& row : rows)
    {
        LogCapture log;
        int kind = row.kind;
        MonoObject* cubemap = row.withTarget ? W(alphaCubemap) : nullptr;
        MonoObject* texture = row.withTarget ? W(flat) : nullptr;
        EXPECT_EQ(row.result, CallScriptString("CameraScripts", "RenderToCubemap", { row.camera, &kind, cubemap, texture })) << row.kind;
        if (row.message != nullptr)
            EXPECT_EQ(1, log.Count(row.message)) << row.kind << " " << row.message;
        else
            EXPECT_TRUE(log.Messages().empty());
    }
}
