#include "Runtime/Textures/RenderBufferManager.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Interfaces/IRenderManager.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
RenderBufferManager* gRenderBufferManager = nullptr;

// Hide flag that keeps an object out of saving.
const int kPoolDontSaveHideFlag = 4;

bool IsPoolSidePowerOfTwo(int value)
{
    return value > 0 && (value & (value - 1)) == 0;
}

bool IsPoolAntiAliasingValid(int samples)
{
    return samples == 1 || samples == 2 || samples == 4 || samples == 8;
}
} // namespace

RenderBufferManager::RenderBufferManager() : m_TempBufferCounter(0), m_CurrentFrame(0) {}

// The textures are objects: Cleanup (or the object model's clean-up of all objects) destroys them.
RenderBufferManager::~RenderBufferManager() {}

void RenderBufferManager::InitRenderBufferManager()
{
    if (gRenderBufferManager == nullptr)
        gRenderBufferManager = NERIN_NEW(RenderBufferManager, kMemRenderer)();
}

void RenderBufferManager::CleanupRenderBufferManager()
{
    if (gRenderBufferManager != nullptr)
        NERIN_DELETE(gRenderBufferManager, kMemRenderer);
    gRenderBufferManager = nullptr;
}

RenderBufferManager& GetRenderBufferManager()
{
    return *gRenderBufferManager;
}

RenderBufferManager* GetRenderBufferManagerPtr()
{
    return gRenderBufferManager;
}

RenderTexture* RenderBufferManager::GetTempBuffer(int width, int height, DepthBufferFormat depthFormat,
                                                  RenderTextureFormat colorFormat, uint32_t flags,
                                                  RenderTextureReadWrite readWrite, int antiAliasing)
{
    GfxDevice* device = IsGfxDevice() ? &GetGfxDevice() : nullptr;
    const RenderTextureFormat defaultHDR = device != nullptr ? device->GetDefaultHDRRTFormat() : kRTFormatARGBHalf;
    if (colorFormat == kRTFormatDefault)
        colorFormat = device != nullptr ? device->GetDefaultRTFormat() : kRTFormatARGB32;
    if (colorFormat == kRTFormatDefaultHDR)
        colorFormat = defaultHDR;
    const bool cube = (flags & kRBCubemap) != 0;
    const TextureDimension dimension = cube ? kTexDimCUBE : kTexDim2D;
    const bool wantsSRGB =
        readWrite == kRTReadWriteSRGB || (readWrite == kRTReadWriteDefault && GetActiveColorSpace() == kLinearColorSpace);
    const bool srgb = wantsSRGB && colorFormat != defaultHDR;

    if (width < 1 || height < 1)
    {
        if (cube)
            return nullptr;
        if (width == -1 || height == -1)
        {
            IRenderManager* manager = GetIRenderManager();
            CurrentCameraView camera;
            if (manager == nullptr || !manager->GetCurrentCameraView(camera))
                return nullptr;
            if (width == -1)
                width = int(camera.pixelRect[2] + 0.5F);
            if (height == -1)
                height = int(camera.pixelRect[3] + 0.5F);
        }
    }
    if (cube && (!IsPoolSidePowerOfTwo(width) || width != height))
        return nullptr;
    if (!IsPoolAntiAliasingValid(antiAliasing))
        return nullptr;

    const bool poolDepth = (flags & kRBSampleOnlyDepth) != 0;
    const bool fromScript = (flags & kRBCreatedFromScript) != 0;
    for (FreeTextures::iterator it = m_FreeTextures.begin(); it != m_FreeTextures.end(); ++it)
    {
        RenderTexture* texture = it->texture;
        if (texture == nullptr)
            continue;
        if (texture->GetDepthFormat() != depthFormat || texture->GetColorFormat() != colorFormat ||
            texture->GetDimension() != dimension || texture->GetSRGBReadWrite() != srgb ||
            texture->GetAntiAliasing() != antiAliasing || texture->GetPoolDepthFlag() != poolDepth ||
            texture->GetWidth() != width || texture->GetHeight() != height)
            continue;
        m_TakenTextures.insert(PPtr<RenderTexture>(texture));
        m_FreeTextures.erase(it);
        texture->GetSettings().Reset();
        texture->GetSettings().m_WrapMode = kTexWrapClamp;
        if (texture->IsCreated())
            texture->ApplySettings();
        texture->SetCreatedFromScript(fromScript);
        if (fromScript)
            texture->DiscardContents();
        return texture;
    }

    ++m_TempBufferCounter;
    RenderTexture* texture = NERIN_NEW(RenderTexture, kMemTexture)(kMemTexture, kObjectCreateDefault);
    Object::AllocateAndAssignInstanceID(texture);
    texture->Reset();
    texture->SetHideFlags(kPoolDontSaveHideFlag);
    texture->SetName(Format("TempBuffer %d", m_TempBufferCounter).c_str());
    texture->SetWidth(width);
    texture->SetHeight(height);
    texture->SetColorFormat(colorFormat);
    texture->SetDepthFormat(depthFormat);
    texture->SetDimension(dimension);
    texture->SetSRGBReadWrite(srgb);
    texture->SetAntiAliasing(antiAliasing);
    texture->SetPoolDepthFlag(poolDepth);
    texture->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    m_TakenTextures.insert(PPtr<RenderTexture>(texture));
    return texture;
}

void RenderBufferManager::ReleaseTempBuffer(RenderTexture* texture)
{
    if (texture == nullptr)
        return;
    TakenTextures::iterator it = m_TakenTextures.find(PPtr<RenderTexture>(texture));
    if (it == m_TakenTextures.end())
    {
        ErrorStringObject("Attempting to release RenderTexture that were not gotten as a temp buffer", texture);
        return;
    }
    m_TakenTextures.erase(it);
    m_FreeTextures.push_back(FreeEntry{m_CurrentFrame, PPtr<RenderTexture>(texture)});
}

void RenderBufferManager::GarbageCollect()
{
    // The counter wraps around after 2^32 frames; an entry from before the wrap is collected at once.
    m_CurrentFrame = int(uint32_t(m_CurrentFrame) + 1u);
    for (FreeTextures::iterator it = m_FreeTextures.begin(); it != m_FreeTextures.end();)
    {
        const int64_t age = int64_t(m_CurrentFrame) - int64_t(it->frame);
        if (age > kMaxUnusedFrames || age < 0)
        {
            if (RenderTexture* texture = it->texture)
                DestroySingleObject(texture);
            it = m_FreeTextures.erase(it);
        }
        else
            ++it;
    }
}

void RenderBufferManager::Cleanup()
{
    TakenTextures taken;
    taken.swap(m_TakenTextures);
    for (const PPtr<RenderTexture>& reference : taken)
        if (RenderTexture* texture = reference)
            DestroySingleObject(texture);
    FreeTextures free;
    free.swap(m_FreeTextures);
    for (const FreeEntry& entry : free)
        if (RenderTexture* texture = entry.texture)
            DestroySingleObject(texture);
}
