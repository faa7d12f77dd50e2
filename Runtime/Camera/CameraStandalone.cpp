// Renders on request: a camera rendered once for a script (saving and restoring the device state), and
// a camera rendered into the six faces of a cube map or a cube render texture.

#include "Runtime/Camera/Camera.h"

#include <cstring>

#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Textures/CubemapTexture.h"
#include "Runtime/Textures/RenderBufferManager.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
    // The rows of each cube face's view rotation, faces +X, -X, +Y, -Y, +Z, -Z.
    const float kCubemapOrthoBases[6][3][3] = {
        {{0, 0, -1}, {0, -1, 0}, {-1, 0, 0}}, {{0, 0, 1}, {0, -1, 0}, {1, 0, 0}},  {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}},
        {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}},   {{1, 0, 0}, {0, -1, 0}, {0, 0, -1}}, {{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}},
    };

    // What a stand-alone render puts back: the viewport, the current camera, the active render texture
    // and the device matrices.
    struct CameraRenderOldState
    {
        int viewport[4] = {0, 0, 0, 0};
        int cameraID = 0;
        int activeTextureID = 0;
        Matrix4x4f world, view, projection;
    };

    void StoreRenderState(CameraRenderOldState& state)
    {
        GfxDevice& device = GetGfxDevice();
        device.GetViewport(state.viewport);
        RenderTexture* active = RenderTexture::GetActive();
        state.activeTextureID = active != nullptr ? active->GetInstanceID() : 0;
        RenderManager* manager = GetRenderManagerPtr();
        Camera* current = manager != nullptr ? manager->GetCurrentCameraPtr() : nullptr;
        state.cameraID = current != nullptr ? current->GetInstanceID() : 0;
        std::memcpy(state.view.GetPtr(), device.GetViewMatrix(), sizeof(float) * 16);
        std::memcpy(state.world.GetPtr(), device.GetWorldMatrix(), sizeof(float) * 16);
        std::memcpy(state.projection.GetPtr(), device.GetProjectionMatrix(), sizeof(float) * 16);
    }

    void RestoreRenderState(const CameraRenderOldState& state)
    {
        Camera* camera = dynamic_cast<Camera*>(Object::IDToPointerNoThreadCheck(state.cameraID));
        if (RenderManager* manager = GetRenderManagerPtr())
            manager->SetCurrentCamera(camera);
        if (camera != nullptr)
            camera->Setup(0);
        RenderTexture* active = dynamic_cast<RenderTexture*>(Object::IDToPointerNoThreadCheck(state.activeTextureID));
        RenderTexture::SetActive(active);
        GfxDevice& device = GetGfxDevice();
        device.SetViewport(state.viewport[0], state.viewport[1], state.viewport[2], state.viewport[3]);
        device.SetViewMatrix(state.view.GetPtr());
        device.SetWorldMatrix(state.world.GetPtr());
        device.SetProjectionMatrix(state.projection);
        SetClippingPlaneShaderProps();
    }

    Matrix4x4f CubeFaceView(const Vector3f& position, int face)
    {
        const float(*axes)[3] = kCubemapOrthoBases[face];
        Matrix4x4f rotation;
        rotation.SetOrthoNormalBasisInverse(Vector3f(axes[0][0], axes[0][1], axes[0][2]), Vector3f(axes[1][0], axes[1][1], axes[1][2]),
                                            Vector3f(axes[2][0], axes[2][1], axes[2][2]));
        Matrix4x4f translate;
        translate.SetTranslate(-position);
        Matrix4x4f view;
        MultiplyMatrices4x4(&rotation, &translate, &view);
        return view;
    }
}

void Camera::StandaloneSetup()
{
    if (RenderManager* manager = GetRenderManagerPtr())
        manager->SetCurrentCamera(this);
    Setup(kCameraRenderExplicit | kCameraRenderBindTarget);
}

void Camera::StandaloneRender(int renderFlags, Shader* replacementShader, const std::string& replacementTag)
{
    RenderManager::UpdateAllRenderers();
    if (!IsGfxDevice())
        return;
    const bool restore = (renderFlags & kCameraRenderNoRestore) == 0;
    CameraRenderOldState state;
    if (restore)
        StoreRenderState(state);
    if (RenderManager* manager = GetRenderManagerPtr())
        manager->SetCurrentCamera(this);
    if (m_AspectFromViewport)
        ResetAspect();
    Cull(*this, true, m_OcclusionCulling);
    AutoGfxDeviceBeginEndFrame frame;
    if (!frame.GetSuccess())
        return;
    Render(renderFlags | kCameraRenderExplicit, replacementShader, replacementTag);
    if (restore)
        RestoreRenderState(state);
}

namespace
{
    // The camera settings of cube faces, put back by the destructor.
    class CubeFaceSettings
    {
    public:
        CubeFaceSettings(Camera& camera, PPtr<Texture>& target, Texture* faceTarget)
            : m_Camera(camera), m_Target(target), m_SavedTarget(target)
        {
            camera.GetTemporarySettings(m_Saved);
            m_Target = PPtr<Texture>(faceTarget);
            Camera::CameraTemporarySettings face = m_Saved;
            face.fieldOfView = 90.0F;
            face.aspect = 1.0F;
            face.implicitAspect = false;
            if (camera.CalculateRenderingPath() == 2)
                face.renderingPath = 1;
            camera.SetTemporarySettings(face);
        }
        ~CubeFaceSettings()
        {
            m_Target = m_SavedTarget;
            m_Camera.SetTemporarySettings(m_Saved);
            m_Camera.ResetWorldToCameraMatrix();
        }
        CubeFaceSettings(const CubeFaceSettings&) = delete;
        CubeFaceSettings& operator=(const CubeFaceSettings&) = delete;

    private:
        Camera& m_Camera;
        PPtr<Texture>& m_Target;
        PPtr<Texture> m_SavedTarget;
        Camera::CameraTemporarySettings m_Saved;
    };
}

bool Camera::StandaloneRenderToCubemap(Cubemap* cubemap, int faceMask)
{
    if (cubemap == nullptr)
    {
        ErrorStringObject("Cubemap is null", this);
        return false;
    }
    const TextureFormat format = cubemap->GetTextureFormat();
    if (format != kTexFormatRGB24 && format != kTexFormatARGB32)
    {
        ErrorStringObject("Unsupported cubemap format - needs to be ARGB32 or RGB24", this);
        return false;
    }
    if (!gGraphicsCaps.hasCubeTextures || !gGraphicsCaps.hasRenderToTexture || !RenderTexture::IsEnabled() || !IsGfxDevice())
        return false;
    RenderManager::UpdateAllRenderers();
    const int size = cubemap->GetDataWidth();
    RenderBufferManager* pool = GetRenderBufferManagerPtr();
    RenderTexture* temporary = pool != nullptr ? pool->GetTempBuffer(size, size, kDepthFormat16, kRTFormatARGB32, 0, kRTReadWriteDefault, 1) : nullptr;
    if (temporary == nullptr)
    {
        ErrorStringObject("Error while rendering to cubemap - failed to get temporary render texture", this);
        return false;
    }
    CameraRenderOldState state;
    StoreRenderState(state);
    if (RenderManager* manager = GetRenderManagerPtr())
        manager->SetCurrentCamera(this);
    bool success = false;
    {
        CubeFaceSettings settings(*this, m_TargetTexture, temporary);
        AutoGfxDeviceBeginEndFrame frame;
        if (frame.GetSuccess())
        {
            GfxDevice& device = GetGfxDevice();
            RenderTexture::SetActive(temporary);
            device.SetUserBackfaceMode(true);
            const Vector3f position = GetPosition();
            for (int face = 0; face < 6; ++face)
            {
                if ((faceMask & (1 << face)) == 0)
                    continue;
                SetWorldToCameraMatrix(CubeFaceView(position, face));
                Cull(*this, true, m_OcclusionCulling);
                Render(kCameraRenderExplicit);
                cubemap->ReadPixels(face, 0, 0, size, size, 0, 0, device.GetInvertProjectionMatrix(), false);
            }
            success = true;
        }
    }
    if (success)
    {
        RestoreRenderState(state);
        GetGfxDevice().SetUserBackfaceMode(false);
    }
    pool->ReleaseTempBuffer(temporary);
    if (!success)
        return false;
    cubemap->SetStoredColorSpace(kTexColorSpaceSRGB);
    cubemap->UpdateImageData();
    return true;
}

bool Camera::StandaloneRenderToCubemap(RenderTexture* texture, int faceMask)
{
    if (texture == nullptr || texture->GetDimension() != kTexDimCUBE)
    {
        ErrorStringObject("Render texture must be a cubemap", this);
        return false;
    }
    if (!gGraphicsCaps.hasCubeTextures || !gGraphicsCaps.hasRenderToTexture || !gGraphicsCaps.hasRenderToCubemap || !RenderTexture::IsEnabled() ||
        !IsGfxDevice())
        return false;
    // As the other renders on request: renderers added or moved since the last frame join the scene
    // before the faces cull, or a face would show only the clear colour.
    RenderManager::UpdateAllRenderers();
    CameraRenderOldState state;
    StoreRenderState(state);
    if (RenderManager* manager = GetRenderManagerPtr())
        manager->SetCurrentCamera(this);
    bool success = false;
    {
        CubeFaceSettings settings(*this, m_TargetTexture, texture);
        AutoGfxDeviceBeginEndFrame frame;
        if (frame.GetSuccess())
        {
            GfxDevice& device = GetGfxDevice();
            const Vector3f position = GetPosition();
            for (int face = 0; face < 6; ++face)
            {
                if ((faceMask & (1 << face)) == 0)
                    continue;
                m_TargetCubeFace = face;
                RenderTexture::SetActive(texture, CubemapFace(face));
                device.SetUserBackfaceMode(true);
                SetWorldToCameraMatrix(CubeFaceView(position, face));
                Cull(*this, true, m_OcclusionCulling);
                Render(kCameraRenderExplicit);
            }
            success = true;
        }
    }
    if (!success)
        return false;
    RestoreRenderState(state);
    GetGfxDevice().SetUserBackfaceMode(false);
    return true;
}
