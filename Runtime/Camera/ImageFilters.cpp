#include "Runtime/Camera/ImageFilters.h"

#include <algorithm>
#include <cstring>

#include "External/tintcraft/Library/PropertySheet.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Textures/RenderBufferManager.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Interfaces/IImageFilters.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Player/BuiltinResourceManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
    bool s_InsideFilterChain = false;
    RenderTexture* s_CurrentSrcRT = nullptr;
    RenderTexture* s_CurrentFinalRT = nullptr;
    PPtr<Nerin::Material> s_BlitMaterial;
    bool s_PrepareErrorShown = false;

    const Tintcraft::FastPropertyName& ImageFiltersMainTex()
    {
        static const Tintcraft::FastPropertyName s_Name("_MainTex");
        return s_Name;
    }

    bool ImageFiltersUsable()
    {
        return RenderTexture::IsEnabled() && gGraphicsCaps.npotRenderTextureSupport != kNPOTNone;
    }

    int ImageFilterSortKey(const ImageFilter& filter)
    {
        Nerin::Component* component = dynamic_cast<Nerin::Component*>(filter.component);
        Nerin::GameObject* go = component != nullptr ? component->GetGameObjectPtr() : nullptr;
        return go != nullptr ? go->GetComponentIndex(component) : -1;
    }

    void ImageFiltersInsert(std::vector<ImageFilter>& chain, const ImageFilter& filter)
    {
        const int key = ImageFilterSortKey(filter);
        size_t at = 0;
        for (size_t i = chain.size(); i-- > 0;)
            if (ImageFilterSortKey(chain[i]) <= key)
            {
                at = i + 1;
                break;
            }
        chain.insert(chain.begin() + ptrdiff_t(at), filter);
    }

    void ImageFiltersRemove(std::vector<ImageFilter>& chain, const ImageFilter& filter)
    {
        chain.erase(std::remove(chain.begin(), chain.end(), filter), chain.end());
    }

    bool ImageFiltersLinear()
    {
        return GetActiveColorSpace() == kLinearColorSpace;
    }

    // The surfaces a target is drawn through: the final texture of the running chain borrows the
    // source's depth surface when both have the same size.
    void ImageFiltersChooseSurfaces(RenderTexture* texture, bool insideChain, RenderSurfaceHandle& color, RenderSurfaceHandle& depth)
    {
        color = RenderSurfaceHandle();
        depth = RenderSurfaceHandle();
        if (texture == nullptr)
            return;
        color = texture->GetColorSurfaceHandle();
        depth = texture->GetDepthSurfaceHandle();
        if (insideChain && texture == s_CurrentFinalRT && s_CurrentSrcRT != nullptr && texture->GetWidth() == s_CurrentSrcRT->GetWidth() &&
            texture->GetHeight() == s_CurrentSrcRT->GetHeight())
            depth = s_CurrentSrcRT->GetDepthSurfaceHandle();
    }

    Nerin::Material* ImageFiltersBlitMaterial()
    {
        if (Nerin::Material* material = s_BlitMaterial)
            return material;
        ScriptMapper* mapper = GetScriptMapperPtr();
        Shader* shader = mapper != nullptr ? mapper->FindShader(NerinStr("Hidden/BlitCopy")) : nullptr;
        // A data folder's registry need not list the built-in resources' shaders.
        if (shader == nullptr)
            shader = dynamic_cast<Shader*>(GetBuiltinResourceManager().GetResource(ClassID(Shader), "Internal-BlitCopy.shader"));
        if (shader == nullptr)
            return nullptr;
        Nerin::Material* material = Nerin::Material::CreateMaterial(shader, 13);
        s_BlitMaterial = material;
        return material;
    }

    // Sets "_MainTex" when the material has it; true when the quad is to be flipped.
    bool ImageFiltersBindSource(Texture* source, Nerin::Material& material)
    {
        if (source == nullptr)
            return false;
        if (material.HasProperty(ImageFiltersMainTex()))
            material.SetTexture(ImageFiltersMainTex(), source);
        return source->GetTexelSizeY() < 0.0F;
    }

    class CameraImageFilters : public IImageFilters
    {
    public:
        void DrawQuad(GfxDevice& device, bool invertY, float uScale, float vScale) override
        {
            float savedWorld[16];
            std::memcpy(savedWorld, device.GetWorldMatrix(), sizeof(savedWorld));
            static const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
            device.SetWorldMatrix(kIdentity);
            ImageFilters::DrawQuad(device, invertY, uScale, vScale);
            device.SetWorldMatrix(savedWorld);
        }
    };

    class CameraScriptImageFilters : public ICameraImageFilters
    {
    public:
        void AddImageFilter(Object& camera, const ImageFilter& filter) override
        {
            if (Camera* c = dynamic_cast<Camera*>(&camera))
                c->AddImageFilter(filter);
        }
        void RemoveImageFilter(Object& camera, const ImageFilter& filter) override
        {
            if (Camera* c = dynamic_cast<Camera*>(&camera))
                c->RemoveImageFilter(filter);
        }
        Object* TextureObject(RenderTexture* texture) override { return texture; }
    };
}

void ImageFilters::AddImageFilter(const ImageFilter& filter)
{
    ImageFiltersInsert(filter.afterOpaque ? m_AfterOpaque : m_Final, filter);
}

void ImageFilters::RemoveImageFilter(const ImageFilter& filter)
{
    ImageFiltersRemove(m_AfterOpaque, filter);
    ImageFiltersRemove(m_Final, filter);
}

bool ImageFilters::IsInsideFilterChain()
{
    return s_InsideFilterChain;
}

RenderTexture* ImageFilters::GetTemporaryRT(bool withDepth, bool hdr, bool linear, int antiAliasing)
{
    RenderBufferManager* pool = GetRenderBufferManagerPtr();
    if (pool == nullptr || !IsGfxDevice())
        return nullptr;
    GfxDevice& device = GetGfxDevice();
    const RenderTextureFormat format = hdr ? device.GetDefaultHDRRTFormat() : device.GetDefaultRTFormat();
    RenderTexture* texture = pool->GetTempBuffer(-1, -1, withDepth ? kDepthFormat24 : kDepthFormatNone, format, 0,
                                                 linear && !hdr ? kRTReadWriteSRGB : kRTReadWriteLinear, antiAliasing);
    if (texture != nullptr)
        texture->CorrectVerticalTexelSize(true);
    return texture;
}

void ImageFilters::Prepare(bool needsRenderIntoRT, bool hdr, int antiAliasing)
{
    if (!HasImageFilter() && !needsRenderIntoRT)
        return;
    if (!ImageFiltersUsable())
    {
        if (!s_PrepareErrorShown)
        {
            s_PrepareErrorShown = true;
            ErrorString("can't use image filters (npot-RT are not supported or RT are disabled completely)");
        }
        return;
    }
    const bool linear = ImageFiltersLinear();
    bool afterOpaqueHDR = hdr;
    for (const ImageFilter& filter : m_AfterOpaque)
        if (filter.transformsToLDR)
            afterOpaqueHDR = false;
    m_TargetBeforeOpaque = GetTemporaryRT(true, hdr, linear, antiAliasing);
    m_TargetAfterOpaque = GetTemporaryRT(false, afterOpaqueHDR, linear, antiAliasing);
}

RenderTexture* ImageFilters::GetTargetAfterOpaque(bool needsRenderIntoRT, bool usesScreenForCompositing) const
{
    if (m_AfterOpaque.empty() || (m_Final.empty() && !needsRenderIntoRT) || (usesScreenForCompositing && !needsRenderIntoRT))
        return m_TargetBeforeOpaque;
    return m_TargetAfterOpaque;
}

RenderTexture* ImageFilters::SwitchTargetToLDR(RenderTexture* texture, bool linear)
{
    if (texture == nullptr)
        return nullptr;
    RenderBufferManager* pool = GetRenderBufferManagerPtr();
    if (pool == nullptr || !IsGfxDevice())
        return texture;
    RenderTexture* ldr = pool->GetTempBuffer(-1, -1, kDepthFormatNone, GetGfxDevice().GetDefaultRTFormat(), 0,
                                             linear ? kRTReadWriteSRGB : kRTReadWriteLinear, 1);
    if (ldr != nullptr)
        ldr->CorrectVerticalTexelSize(true);
    pool->ReleaseTempBuffer(texture);
    if (texture == m_TargetBeforeOpaque)
        m_TargetBeforeOpaque = ldr;
    if (texture == m_TargetAfterOpaque)
        m_TargetAfterOpaque = ldr;
    return ldr;
}

void ImageFilters::ReleaseTarget(RenderTexture*& field)
{
    if (field != nullptr)
        if (RenderBufferManager* pool = GetRenderBufferManagerPtr())
            pool->ReleaseTempBuffer(field);
    field = nullptr;
}

void ImageFilters::DoRender(RenderTexture* finalTarget, bool needsRenderIntoRT, bool afterOpaque, bool usesScreenForCompositing, bool hdr)
{
    if (!ImageFiltersUsable() || !IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    RenderBufferManager* pool = GetRenderBufferManagerPtr();
    m_TargetFinal = RenderTexture::GetActive();

    const bool straightToFinal = (m_Final.empty() || usesScreenForCompositing) && !needsRenderIntoRT;
    RenderTexture* source;
    RenderTexture* destination;
    if (afterOpaque)
    {
        source = m_TargetBeforeOpaque;
        destination = straightToFinal ? finalTarget : m_TargetAfterOpaque;
    }
    else
    {
        source = (m_AfterOpaque.empty() || straightToFinal) ? m_TargetBeforeOpaque : m_TargetAfterOpaque;
        destination = finalTarget;
    }
    s_CurrentSrcRT = source;
    s_CurrentFinalRT = destination;

    const std::vector<ImageFilter> chain = afterOpaque ? m_AfterOpaque : m_Final;
    const bool linear = ImageFiltersLinear();
    const size_t n = chain.size();
    RenderTexture* spare = nullptr;
    RenderTexture* input = source;
    bool hdrState = hdr;
    // Every temporary this chain took, to be given back at its end.
    RenderTexture* taken[2] = {nullptr, nullptr};
    for (size_t i = 0; i < n; ++i)
    {
        const ImageFilter& filter = chain[i];
        RenderTexture* output;
        if (i + 1 == n)
            output = destination;
        else
        {
            if (hdrState && filter.transformsToLDR)
            {
                RenderTexture* old = spare;
                spare = SwitchTargetToLDR(spare, linear);
                for (RenderTexture*& t : taken)
                    if (t == old && old != nullptr)
                        t = spare;
                hdrState = false;
            }
            if (spare == nullptr)
            {
                spare = GetTemporaryRT(false, hdrState, linear, 1);
                for (RenderTexture*& t : taken)
                    if (t == nullptr)
                    {
                        t = spare;
                        break;
                    }
            }
            output = spare;
        }

        s_InsideFilterChain = true;
        if (output != nullptr)
            RenderTexture::EnsureRenderTextureIsCreated(output);
        RenderSurfaceHandle color, depth;
        ImageFiltersChooseSurfaces(output, true, color, depth);
        if (color.IsValid())
            device.DiscardContents(color);
        if (depth.IsValid())
        {
            if (source != nullptr && depth == source->GetDepthSurfaceHandle())
                device.IgnoreNextUnresolveOnRS(depth);
            else
                device.DiscardContents(depth);
        }
        if (filter.callback != nullptr)
            filter.callback(filter.component, input, output);
        s_InsideFilterChain = false;

        if (hdr && filter.transformsToLDR && !hdrState)
        {
            if (input != nullptr && pool != nullptr)
            {
                pool->ReleaseTempBuffer(input);
                for (RenderTexture*& t : taken)
                    if (t == input)
                        t = nullptr;
                if (input == m_TargetBeforeOpaque)
                    m_TargetBeforeOpaque = nullptr;
                if (input == m_TargetAfterOpaque)
                    m_TargetAfterOpaque = nullptr;
            }
            spare = nullptr;
        }
        else
        {
            if (input != nullptr)
                input->CorrectVerticalTexelSize(true);
            spare = input;
        }
        input = output;
    }

    if (!afterOpaque && m_Final.empty() && needsRenderIntoRT)
    {
        Blit(source, destination);
        m_TargetFinal = destination;
    }
    else if (n > 0)
        m_TargetFinal = destination;

    if (pool != nullptr)
        for (RenderTexture* t : taken)
            if (t != nullptr && t != m_TargetBeforeOpaque && t != m_TargetAfterOpaque)
                pool->ReleaseTempBuffer(t);

    if (!afterOpaque)
    {
        if (m_TargetFinal != nullptr && m_TargetFinal == m_TargetAfterOpaque)
            m_TargetFinal = nullptr;
        ReleaseTarget(m_TargetBeforeOpaque);
        ReleaseTarget(m_TargetAfterOpaque);
    }
    s_CurrentSrcRT = nullptr;
    s_CurrentFinalRT = nullptr;
    device.SetSRGBWrite(false);
}

void ImageFilters::SetCurrentRenderTarget(RenderTexture* texture, unsigned flags)
{
    if (texture != nullptr)
        texture = RenderTexture::EnsureRenderTextureIsCreated(texture);
    if (texture == nullptr)
        RenderTexture::SetActive(nullptr, kCubeFaceUnknown, flags);
    else
    {
        RenderSurfaceHandle color, depth;
        ImageFiltersChooseSurfaces(texture, s_InsideFilterChain, color, depth);
        RenderTexture::SetActive(1, &color, depth, texture, texture->GetWidth(), texture->GetGLHeight(), kCubeFaceUnknown, flags);
    }
    RenderTexture::FindAndSetSRGBWrite(texture);
}

void ImageFilters::DrawQuad(GfxDevice& device, bool flip, float uMax, float vMax)
{
    const float vLow = flip ? vMax : 0.0F;
    const float vHigh = flip ? 0.0F : vMax;
    device.ImmediateBegin(kPrimitiveQuads);
    device.ImmediateColor(1.0F, 1.0F, 1.0F, 1.0F);
    device.ImmediateTexCoordAll(0.0F, vLow, 0.0F);
    device.ImmediateVertex(0.0F, 0.0F, 0.1F);
    device.ImmediateTexCoordAll(0.0F, vHigh, 0.0F);
    device.ImmediateVertex(0.0F, 1.0F, 0.1F);
    device.ImmediateTexCoordAll(uMax, vHigh, 0.0F);
    device.ImmediateVertex(1.0F, 1.0F, 0.1F);
    device.ImmediateTexCoordAll(uMax, vLow, 0.0F);
    device.ImmediateVertex(1.0F, 0.0F, 0.1F);
    device.ImmediateEnd();
}

void ImageFilters::Blit(Texture* source, RenderTexture* destination)
{
    if (Nerin::Material* material = ImageFiltersBlitMaterial())
        Blit(source, destination, material, -1, true);
}

void ImageFilters::Blit(Texture* source, RenderTexture* destination, Nerin::Material* material, int pass, bool setRenderTarget)
{
    if (material == nullptr || !IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    RenderTexture* active = RenderTexture::GetActive();
    const bool multiSampled = active != nullptr && active->GetAntiAliasing() >= 2;
    if (multiSampled || setRenderTarget)
        SetCurrentRenderTarget(destination, multiSampled ? RenderTexture::kSetActiveForceResolve : 0);
    const bool flip = ImageFiltersBindSource(source, *material);

    const int passCount = material->GetPassCount();
    if (pass < -1 || pass >= passCount)
    {
        ErrorString("Invalid pass number for Graphics.Blit");
        return;
    }
    DeviceMVPMatricesState saved;
    LoadFullScreenOrthoMatrix(-1.0F, 100.0F, false);
    if (pass == -1)
    {
        for (int p = 0; p < passCount; ++p)
        {
            material->SetPass(p, 0, false);
            DrawQuad(device, flip, 1.0F, 1.0F);
        }
    }
    else
    {
        material->SetPass(pass, 0, false);
        DrawQuad(device, flip, 1.0F, 1.0F);
    }
}

void ImageFilters::BlitMultiTap(Texture* source, RenderTexture* destination, Nerin::Material* material, int tapCount, const Vector2f* offsets)
{
    if (material == nullptr || !IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    RenderTexture* active = RenderTexture::GetActive();
    const bool multiSampled = active != nullptr && active->GetAntiAliasing() >= 2;
    SetCurrentRenderTarget(destination, multiSampled ? RenderTexture::kSetActiveForceResolve : 0);
    const bool flip = ImageFiltersBindSource(source, *material);
    const float du = source != nullptr && source->GetGLWidth() > 0 ? 1.0F / float(source->GetGLWidth()) : 0.0F;
    const float dv = source != nullptr && source->GetGLHeight() > 0 ? 1.0F / float(source->GetGLHeight()) : 0.0F;

    DeviceMVPMatricesState saved;
    LoadFullScreenOrthoMatrix(-1.0F, 100.0F, false);
    static const Tintcraft::FastPropertyName s_BlurOffsets("_BlurOffsets");
    static const float kCorners[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    const int passCount = material->GetPassCount();
    for (int p = 0; p < passCount; ++p)
    {
        const Vector2f first = tapCount > 0 ? offsets[0] : Vector2f(0.0F, 0.0F);
        material->SetColor(s_BlurOffsets, ColorRGBAf(first.x, first.y, 0.0F, flip ? 1.0F : 0.0F));
        material->SetPass(p, 0, false);
        device.ImmediateBegin(kPrimitiveQuads);
        for (const auto& corner : kCorners)
        {
            const float x = corner[0], y = corner[1];
            for (int t = 0; t < tapCount; ++t)
            {
                const float v = flip ? (1.0F - y) - offsets[t].y * dv : y + offsets[t].y * dv;
                device.ImmediateTexCoord(t, x + offsets[t].x * du, v, 0.0F);
            }
            device.ImmediateVertex(x, y, 0.1F);
        }
        device.ImmediateEnd();
    }
}

IImageFilters& GetCameraImageFilters()
{
    static CameraImageFilters s_Filters;
    return s_Filters;
}

ICameraImageFilters& GetCameraScriptImageFilters()
{
    static CameraScriptImageFilters s_Filters;
    return s_Filters;
}
