// Camera binding file. Every instance member resolves `this` (a null or dead wrapper raises), after the
// argument checks of its own; optional object arguments (target texture, replacement shader) are
// resolved first and pass null when they cannot be.

#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/ExportGenerated/BindingObjectResolution.h"
#include "Runtime/ExportGenerated/BindingTable.h"
#include "Runtime/ExportGenerated/GraphicsBindingSupport.h"
#include "Runtime/ExportGenerated/ICallString.h"
#include "Runtime/ExportGenerated/NerinEngineCamera.bindings.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Textures/CubemapTexture.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Interfaces/IScreenManager.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Utilities/LogAssert.h"

typedef ScriptingObjectPtr CameraWrapper;

// The managed RenderBuffer: the render texture's instance ID (0 for the screen), then the device's
// render-surface handle.
struct CameraScriptingRenderBuffer
{
    int renderTextureInstanceID;
    RenderSurfaceHandle surface;
};
static_assert(sizeof(CameraScriptingRenderBuffer) == 16, "the managed RenderBuffer is 16 bytes");

static Camera& Self(CameraWrapper self)
{
    return ResolveBindingObjectOrRaise<Camera>(self);
}

static float Camera_Get_Custom_PropFieldOfView(CameraWrapper self)
{
    const Camera* object = ResolveLeafBindingObject<Camera>(self);
    return object != nullptr ? float(object->GetFov()) : float();
}

static bool Camera_CUSTOM_IsFiltered(CameraWrapper, ScriptingObjectPtr)
{
    return true;
}

static void Camera_Set_Custom_PropFieldOfView(CameraWrapper self, float value)
{
    Self(self).SetFov(value);
}

static float Camera_Get_Custom_PropNearClipPlane(CameraWrapper self)
{
    const Camera* object = ResolveLeafBindingObject<Camera>(self);
    return object != nullptr ? float(object->GetNear()) : float();
}

static void Camera_Set_Custom_PropNearClipPlane(CameraWrapper self, float value)
{
    Self(self).SetNear(value);
}

static float Camera_Get_Custom_PropFarClipPlane(CameraWrapper self)
{
    const Camera* object = ResolveLeafBindingObject<Camera>(self);
    return object != nullptr ? float(object->GetFar()) : float();
}

static void Camera_Set_Custom_PropFarClipPlane(CameraWrapper self, float value)
{
    Self(self).SetFar(value);
}

static int Camera_Get_Custom_PropRenderingPath(CameraWrapper self)
{
    const Camera* object = ResolveLeafBindingObject<Camera>(self);
    return object != nullptr ? int(object->GetRenderingPath()) : int();
}

static void Camera_Set_Custom_PropRenderingPath(CameraWrapper self, int value)
{
    Self(self).SetRenderingPath(value);
}

static int Camera_Get_Custom_PropActualRenderingPath(CameraWrapper self)
{
    return Self(self).CalculateRenderingPath();
}

static bool Camera_Get_Custom_PropHdr(CameraWrapper self)
{
    return Self(self).CalculateUsingHDR();
}

static void Camera_Set_Custom_PropHdr(CameraWrapper self, unsigned char value)
{
    Self(self).SetHDR(value != 0);
}

static float Camera_Get_Custom_PropOrthographicSize(CameraWrapper self)
{
    const Camera* object = ResolveLeafBindingObject<Camera>(self);
    return object != nullptr ? float(object->GetOrthographicSize()) : float();
}

static void Camera_Set_Custom_PropOrthographicSize(CameraWrapper self, float value)
{
    Self(self).SetOrthographicSize(value);
}

static bool Camera_Get_Custom_PropOrthographic(CameraWrapper self)
{
    const Camera* object = ResolveLeafBindingObject<Camera>(self);
    return object != nullptr ? bool(object->GetOrthographic()) : bool();
}

static void Camera_Set_Custom_PropOrthographic(CameraWrapper self, unsigned char value)
{
    Self(self).SetOrthographic(value != 0);
}

static int Camera_Get_Custom_PropTransparencySortMode(CameraWrapper self)
{
    const Camera* object = ResolveLeafBindingObject<Camera>(self);
    return object != nullptr ? int(object->GetTransparencySortMode()) : int();
}

static void Camera_Set_Custom_PropTransparencySortMode(CameraWrapper self, int value)
{
    Self(self).SetTransparencySortMode(value);
}

static float Camera_Get_Custom_PropDepth(CameraWrapper self)
{
    const Camera* object = ResolveLeafBindingObject<Camera>(self);
    return object != nullptr ? float(object->GetDepth()) : float();
}

static void Camera_Set_Custom_PropDepth(CameraWrapper self, float value)
{
    Self(self).SetDepth(value);
}

static float Camera_Get_Custom_PropAspect(CameraWrapper self)
{
    const Camera* object = ResolveLeafBindingObject<Camera>(self);
    return object != nullptr ? float(object->GetAspect()) : float();
}

static void Camera_Set_Custom_PropAspect(CameraWrapper self, float value)
{
    Self(self).SetAspect(value);
}

static int Camera_Get_Custom_PropCullingMask(CameraWrapper self)
{
    const Camera* object = ResolveLeafBindingObject<Camera>(self);
    return object != nullptr ? int(object->GetCullingMask()) : int();
}

static void Camera_Set_Custom_PropCullingMask(CameraWrapper self, int value)
{
    Self(self).SetCullingMask(uint32_t(value));
}

static int Camera_Get_Custom_PropEventMask(CameraWrapper self)
{
    const Camera* object = ResolveLeafBindingObject<Camera>(self);
    return object != nullptr ? int(object->GetEventMask()) : int();
}

static void Camera_Set_Custom_PropEventMask(CameraWrapper self, int value)
{
    Self(self).SetEventMask(uint32_t(value));
}

static void Camera_CUSTOM_INTERNAL_get_backgroundColor(CameraWrapper self, ColorRGBAf& value)
{
    value = Self(self).GetBackgroundColor();
}

static void Camera_CUSTOM_INTERNAL_set_backgroundColor(CameraWrapper self, const ColorRGBAf& value)
{
    Self(self).SetBackgroundColor(value);
}

static void Camera_CUSTOM_INTERNAL_get_rect(CameraWrapper self, Rectf& value)
{
    value = Self(self).GetNormalizedViewportRect();
}

static void Camera_CUSTOM_INTERNAL_set_rect(CameraWrapper self, const Rectf& value)
{
    Self(self).SetNormalizedViewportRect(value);
}

static void Camera_CUSTOM_INTERNAL_get_pixelRect(CameraWrapper self, Rectf& value)
{
    value = Self(self).GetCameraRect(true);
}

static void Camera_CUSTOM_INTERNAL_set_pixelRect(CameraWrapper self, const Rectf& value)
{
    Self(self).SetScreenViewportRect(value);
}

static ScriptingObjectPtr Camera_Get_Custom_PropTargetTexture(CameraWrapper self)
{
    return ObjectToScriptingObjectImpl(Self(self).GetTargetTexture());
}

static void Camera_Set_Custom_PropTargetTexture(CameraWrapper self, ScriptingObjectPtr texture)
{
    RenderTexture* target = ResolveBindingObject<RenderTexture>(texture);
    Self(self).SetTargetTexture(target);
}

// Both buffers must be of one size, and of one kind (both of a render texture or both of the screen);
// otherwise the camera keeps its target.
static void Camera_CUSTOM_SetTargetBuffersImpl(CameraWrapper self, const CameraScriptingRenderBuffer& color,
                                              const CameraScriptingRenderBuffer& depth)
{
    if (IsGfxDevice())
    {
        int colorWidth = 0, colorHeight = 0, depthWidth = 0, depthHeight = 0;
        GetGfxDevice().GetRenderSurfaceExt(color.surface, &colorWidth, &colorHeight);
        GetGfxDevice().GetRenderSurfaceExt(depth.surface, &depthWidth, &depthHeight);
        if (colorWidth != depthWidth || colorHeight != depthHeight)
        {
            ErrorString("Camera.SetTargetBuffers can only accept RenderBuffers with same ext.");
            return;
        }
    }
    RenderTexture* colorTexture = dynamic_instanceID_cast<RenderTexture*>(color.renderTextureInstanceID);
    RenderTexture* depthTexture = dynamic_instanceID_cast<RenderTexture*>(depth.renderTextureInstanceID);
    if (colorTexture != nullptr && depthTexture == nullptr)
    {
        ErrorString("You're trying to set color buffer from the RenderTexture and depth buffer from the screen.");
        return;
    }
    if (colorTexture == nullptr && depthTexture != nullptr)
    {
        ErrorString("You're trying to set color buffer from the screen and depth buffer from the RenderTexture.");
        return;
    }
    Self(self).SetTargetBuffers(color.surface, depth.surface, colorTexture);
}

static float Camera_Get_Custom_PropPixelWidth(CameraWrapper self)
{
    return Self(self).GetCameraRect(true).width;
}

static float Camera_Get_Custom_PropPixelHeight(CameraWrapper self)
{
    return Self(self).GetCameraRect(true).height;
}

static void Camera_CUSTOM_INTERNAL_get_cameraToWorldMatrix(CameraWrapper self, Matrix4x4f& value)
{
    value = Self(self).GetCameraToWorldMatrix();
}

static void Camera_CUSTOM_INTERNAL_get_worldToCameraMatrix(CameraWrapper self, Matrix4x4f& value)
{
    value = Self(self).GetWorldToCameraMatrix();
}

static void Camera_CUSTOM_INTERNAL_set_worldToCameraMatrix(CameraWrapper self, const Matrix4x4f& value)
{
    Self(self).SetWorldToCameraMatrix(value);
}

static void Camera_CUSTOM_INTERNAL_CALL_ResetWorldToCameraMatrix(CameraWrapper self)
{
    Self(self).ResetWorldToCameraMatrix();
}

static void Camera_CUSTOM_INTERNAL_get_projectionMatrix(CameraWrapper self, Matrix4x4f& value)
{
    value = Self(self).GetProjectionMatrix();
}

static void Camera_CUSTOM_INTERNAL_set_projectionMatrix(CameraWrapper self, const Matrix4x4f& value)
{
    Self(self).SetProjectionMatrix(value);
}

static void Camera_CUSTOM_INTERNAL_CALL_ResetProjectionMatrix(CameraWrapper self)
{
    Self(self).ResetProjectionMatrix();
}

static void Camera_CUSTOM_INTERNAL_CALL_ResetAspect(CameraWrapper self)
{
    Self(self).ResetAspect();
}

static void Camera_CUSTOM_INTERNAL_get_velocity(CameraWrapper self, Vector3f& value)
{
    value = Self(self).GetVelocity();
}

static int Camera_Get_Custom_PropClearFlags(CameraWrapper self)
{
    const Camera* object = ResolveLeafBindingObject<Camera>(self);
    return object != nullptr ? int(object->GetClearFlags()) : int();
}

static void Camera_Set_Custom_PropClearFlags(CameraWrapper self, int value)
{
    Self(self).SetClearFlags(value);
}

static Vector3f Camera_CUSTOM_INTERNAL_CALL_WorldToScreenPoint(CameraWrapper self, const Vector3f& position)
{
    return Self(self).WorldToScreenPoint(position);
}

static Vector3f Camera_CUSTOM_INTERNAL_CALL_WorldToViewportPoint(CameraWrapper self, const Vector3f& position)
{
    return Self(self).WorldToViewportPoint(position);
}

static Vector3f Camera_CUSTOM_INTERNAL_CALL_ViewportToWorldPoint(CameraWrapper self, const Vector3f& position)
{
    return Self(self).ViewportToWorldPoint(position);
}

static Vector3f Camera_CUSTOM_INTERNAL_CALL_ScreenToWorldPoint(CameraWrapper self, const Vector3f& position)
{
    return Self(self).ScreenToWorldPoint(position);
}

static Vector3f Camera_CUSTOM_INTERNAL_CALL_ScreenToViewportPoint(CameraWrapper self, const Vector3f& position)
{
    return Self(self).ScreenToViewportPoint(position);
}

static Vector3f Camera_CUSTOM_INTERNAL_CALL_ViewportToScreenPoint(CameraWrapper self, const Vector3f& position)
{
    return Self(self).ViewportToScreenPoint(position);
}

static Ray Camera_CUSTOM_INTERNAL_CALL_ViewportPointToRay(CameraWrapper self, const Vector3f& position)
{
    return Self(self).ViewportPointToRay(Vector2f(position.x, position.y));
}

static Ray Camera_CUSTOM_INTERNAL_CALL_ScreenPointToRay(CameraWrapper self, const Vector3f& position)
{
    return Self(self).ScreenPointToRay(Vector2f(position.x, position.y));
}

static ScriptingObjectPtr Camera_Get_Custom_PropMain()
{
    return ObjectToScriptingObjectImpl(FindMainCamera());
}

static ScriptingObjectPtr Camera_Get_Custom_PropCurrent()
{
    RenderManager* manager = GetRenderManagerPtr();
    return ObjectToScriptingObjectImpl(manager != nullptr ? manager->GetCurrentCameraPtr() : nullptr);
}

// The on-screen cameras in their order, then the off-screen ones; a camera that cannot be resolved is a
// null element. The list is kept from call to call: the mouse events ask for it every frame.
static ScriptingArrayPtr Camera_Get_Custom_PropAllCameras()
{
    thread_local std::vector<Object*> cameras;
    cameras.clear();
    if (RenderManager* manager = GetRenderManagerPtr())
    {
        for (const RenderManager::CameraContainer* list : {&manager->GetOnscreenCameras(), &manager->GetOffscreenCameras()})
            for (const PPtr<Camera>& camera : *list)
                cameras.push_back(static_cast<Camera*>(camera));
    }
    return CreateBindingObjectArray(ClassID(Camera), cameras);
}

static float Camera_CUSTOM_GetScreenWidth()
{
    IScreenManager* screen = GetIScreenManager();
    return screen != nullptr ? float(screen->GetWidth()) : 0.0F;
}

static float Camera_CUSTOM_GetScreenHeight()
{
    IScreenManager* screen = GetIScreenManager();
    return screen != nullptr ? float(screen->GetHeight()) : 0.0F;
}

static void Camera_CUSTOM_DoClear(CameraWrapper self)
{
    Self(self).Clear();
}

// Renders the camera now, outside the frame's camera loop; the device state is put back afterwards.
static void Camera_CUSTOM_Render(CameraWrapper self)
{
    Self(self).StandaloneRender(kCameraRenderBindTarget, nullptr, std::string());
}

static void Camera_CUSTOM_RenderWithShader(CameraWrapper self, ScriptingObjectPtr shader, ICallString tag)
{
    Shader* replacement = ResolveBindingObject<Shader>(shader);
    Camera& camera = Self(self);
    camera.StandaloneRender(kCameraRenderBindTarget, replacement, tag.AsUTF8());
}

static void Camera_CUSTOM_SetReplacementShader(CameraWrapper self, ScriptingObjectPtr shader, ICallString tag)
{
    Shader* replacement = ResolveBindingObject<Shader>(shader);
    Camera& camera = Self(self);
    camera.SetReplacementShader(replacement, tag.AsUTF8());
}

static void Camera_CUSTOM_INTERNAL_CALL_ResetReplacementShader(CameraWrapper self)
{
    Self(self).SetReplacementShader(nullptr, std::string());
}

static bool Camera_Get_Custom_PropUseOcclusionCulling(CameraWrapper self)
{
    const Camera* object = ResolveLeafBindingObject<Camera>(self);
    return object != nullptr ? bool(object->GetUseOcclusionCulling()) : bool();
}

static void Camera_Set_Custom_PropUseOcclusionCulling(CameraWrapper self, unsigned char value)
{
    Self(self).SetUseOcclusionCulling(value != 0);
}

// The same render without putting the device state back.
static void Camera_CUSTOM_RenderDontRestore(CameraWrapper self)
{
    Self(self).StandaloneRender(kCameraRenderBindTarget | kCameraRenderNoRestore, nullptr, std::string());
}

// A live camera becomes the current one with its target bound; none renders to the screen.
static void Camera_CUSTOM_SetupCurrent(ScriptingObjectPtr cameraWrapper)
{
    if (Camera* camera = ResolveBindingObject<Camera>(cameraWrapper))
    {
        camera->StandaloneSetup();
        return;
    }
    if (RenderManager* manager = GetRenderManagerPtr())
        manager->SetCurrentCamera(nullptr);
    RenderTexture::SetActive(nullptr);
}

// Both cube-map renders check their target before the camera: a missing target logs and fails.
static bool Camera_CUSTOM_Internal_RenderToCubemapRT(CameraWrapper self, ScriptingObjectPtr texture, int faceMask)
{
    RenderTexture* target = ResolveBindingObject<RenderTexture>(texture);
    if (target == nullptr)
    {
        ErrorString("Cubemap must not be null");
        return false;
    }
    return Self(self).StandaloneRenderToCubemap(target, faceMask);
}

static bool Camera_CUSTOM_Internal_RenderToCubemapTexture(CameraWrapper self, ScriptingObjectPtr cubemap, int faceMask)
{
    Cubemap* target = ResolveBindingObject<Cubemap>(cubemap);
    if (target == nullptr)
    {
        ErrorString("Cubemap must not be null");
        return false;
    }
    return Self(self).StandaloneRenderToCubemap(target, faceMask);
}

static ScriptingArrayPtr Camera_Get_Custom_PropLayerCullDistances(CameraWrapper self)
{
    Camera& camera = Self(self);
    CommonScriptingClasses* common = BindingCommonClasses();
    return CreateBindingValueArray<float>(common != nullptr ? common->floatSingle : nullptr, 32, camera.GetLayerCullDistances());
}

static void Camera_Set_Custom_PropLayerCullDistances(CameraWrapper self, ScriptingArrayPtr distances)
{
    if (distances == nullptr)
        RaiseNullException("(null)");
    if (BindingArrayLength(distances) != 32)
        RaiseMonoException(" Array needs to contain exactly 32 floats for layerCullDistances.");
    Self(self).SetLayerCullDistances(BindingArrayData<float>(distances));
}

static bool Camera_Get_Custom_PropLayerCullSpherical(CameraWrapper self)
{
    const Camera* object = ResolveLeafBindingObject<Camera>(self);
    return object != nullptr ? bool(object->GetLayerCullSpherical()) : bool();
}

static void Camera_Set_Custom_PropLayerCullSpherical(CameraWrapper self, unsigned char value)
{
    Self(self).SetLayerCullSpherical(value != 0);
}

static void Camera_CUSTOM_CopyFrom(CameraWrapper self, ScriptingObjectPtr other)
{
    Camera* source = ResolveBindingObject<Camera>(other);
    if (source == nullptr)
    {
        ErrorString("Camera to copy from must not be null");
        return;
    }
    Self(self).CopyFrom(*source);
}

static int Camera_Get_Custom_PropDepthTextureMode(CameraWrapper self)
{
    const Camera* object = ResolveLeafBindingObject<Camera>(self);
    return object != nullptr ? int(object->GetDepthTextureMode()) : int();
}

static void Camera_Set_Custom_PropDepthTextureMode(CameraWrapper self, int value)
{
    Self(self).SetDepthTextureMode(uint32_t(value));
}

static bool Camera_Get_Custom_PropClearStencilAfterLightingPass(CameraWrapper self)
{
    const Camera* object = ResolveLeafBindingObject<Camera>(self);
    return object != nullptr ? bool(object->GetClearStencilAfterLightingPass()) : bool();
}

static void Camera_Set_Custom_PropClearStencilAfterLightingPass(CameraWrapper self, unsigned char value)
{
    Self(self).SetClearStencilAfterLightingPass(value != 0);
}

NERIN_BINDING_FILE(NerinEngineCamera)
