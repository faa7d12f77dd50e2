#include "Runtime/Textures/RenderTextureGrabServices.h"

#include "External/tintcraft/Library/IGrabPassServices.h"
#include "External/tintcraft/Library/PropertySheet.h"
#include "Runtime/Textures/RenderBufferManager.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Interfaces/IRenderManager.h"

namespace
{
bool GetGrabCameraView(CurrentCameraView& out)
{
    IRenderManager* manager = GetIRenderManager();
    return manager != nullptr && manager->GetCurrentCameraView(out);
}

class RenderTextureGrabServices : public Tintcraft::IGrabPassServices
{
public:
    bool AreRenderTexturesEnabled() override { return RenderTexture::IsEnabled(); }

    bool HasCurrentCamera() override
    {
        CurrentCameraView view;
        return GetGrabCameraView(view);
    }

    void GetGrabSize(int& width, int& height) override
    {
        if (RenderTexture* active = RenderTexture::GetActive())
        {
            width = active->GetWidth();
            height = active->GetHeight();
            return;
        }
        CurrentCameraView view;
        if (!GetGrabCameraView(view))
            return;
        width = int(view.pixelRect[2] + 0.5F);
        height = int(view.pixelRect[3] + 0.5F);
    }

    bool IsCurrentCameraHDR() override
    {
        CurrentCameraView view;
        return GetGrabCameraView(view) && view.hdr;
    }

    Matrix4x4f GetCurrentCameraProjection() override
    {
        CurrentCameraView view;
        if (!GetGrabCameraView(view))
            return Matrix4x4f();
        return Matrix4x4f(view.projection);
    }

    RenderTexture* GetTemporary(int width, int height, DepthBufferFormat depthFormat, RenderTextureFormat colorFormat) override
    {
        RenderBufferManager* pool = GetRenderBufferManagerPtr();
        return pool != nullptr ? pool->GetTempBuffer(width, height, depthFormat, colorFormat, 0, kRTReadWriteDefault, 1) : nullptr;
    }

    void ReleaseTemporary(RenderTexture* texture) override
    {
        if (RenderBufferManager* pool = GetRenderBufferManagerPtr())
            pool->ReleaseTempBuffer(texture);
    }

    void GrabPixels(RenderTexture* texture) override
    {
        CurrentCameraView view;
        if (!GetGrabCameraView(view))
            return;
        texture->GrabPixels(view.renderViewport[0], view.renderViewport[1], view.renderViewport[2], view.renderViewport[3]);
        texture->CorrectVerticalTexelSize(false);
    }

    Tintcraft::TexEnv* PublishGlobal(RenderTexture* texture, Tintcraft::FastPropertyName name) override
    {
        texture->SetFilterMode(kTexFilterBilinear);
        texture->SetGlobalProperty(name);
        return Tintcraft::g_GlobalProperties != nullptr ? Tintcraft::g_GlobalProperties->GetTexEnv(name) : nullptr;
    }
};
} // namespace

Tintcraft::IGrabPassServices& GetRenderTextureGrabServices()
{
    static RenderTextureGrabServices s_Services;
    return s_Services;
}
