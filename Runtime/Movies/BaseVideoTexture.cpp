#include "Runtime/Movies/BaseVideoTexture.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Images/Image.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Studio-swing Y'CbCr to RGB in 8.8 fixed point: one table per term, so that a pixel costs lookups and
// additions only. ">> 8" of a negative value is an arithmetic shift (floor).
struct YuvTables
{
    std::array<int32_t, 256> adjY{}, adjCrr{}, adjCrg{}, adjCbg{}, adjCbb{};
    // clamp(v) for v in -384..639 is clamp[v + 384].
    std::array<uint8_t, 1024> clamp{};
};

constexpr YuvTables MakeYuvTables()
{
    YuvTables t;
    for (int i = 0; i < 256; ++i)
    {
        t.adjY[i] = (298 * i - 4768) >> 8;
        t.adjCrr[i] = (409 * i - 52224) >> 8;
        t.adjCrg[i] = (208 * i - 26496) >> 8;
        t.adjCbg[i] = (100 * i - 12672) >> 8;
        t.adjCbb[i] = (516 * i - 65920) >> 8;
    }
    for (int i = 0; i < 1024; ++i)
        t.clamp[i] = uint8_t(i < 384 ? 0 : i < 640 ? i - 384 : 255);
    return t;
}

constexpr YuvTables kTables = MakeYuvTables();
const uint8_t* const kClamp = kTables.clamp.data() + 384;

// Bytes A, R, G, B of one pixel, as the 32-bit value read from memory.
inline uint32_t PackRGB(uint32_t r, uint32_t g, uint32_t b)
{
    return (r << 8) | (g << 16) | (b << 24);
}
const uint32_t kOpaqueBlack = 255u;
const uint32_t kAlphaMask = 255u;

// Every constructed video texture in order of construction. Textures may be constructed on the loading
// thread, so the list is locked; the per-frame walks hold the lock while they run.
Mutex& VideoListMutex()
{
    static Mutex s_Mutex;
    return s_Mutex;
}
std::vector<BaseVideoTexture*>& VideoList()
{
    static std::vector<BaseVideoTexture*> s_List;
    return s_List;
}

void RemoveFromVideoList(BaseVideoTexture* texture)
{
    Mutex::AutoLock lock(VideoListMutex());
    std::vector<BaseVideoTexture*>& list = VideoList();
    auto it = std::find(list.begin(), list.end(), texture);
    if (it != list.end())
        list.erase(it);
}

const int kStackScratchBytes = 2000;
} // namespace

BaseVideoTexture::BaseVideoTexture(MemLabelId label, ObjectCreationMode mode)
    : Texture(label, mode), m_ImageBuffer(nullptr), m_VideoWidth(16), m_VideoHeight(16), m_TextureWidth(16),
      m_TextureHeight(16), m_PaddedWidth(0), m_PaddedHeight(0), m_IsPlaying(false), m_DidUpdateThisFrame(false),
      m_IsReadable(true)
{
    Mutex::AutoLock lock(VideoListMutex());
    VideoList().push_back(this);
}

BaseVideoTexture::~BaseVideoTexture()
{
    ReleaseVideoMemory();
    RemoveFromVideoList(this);
    DeleteDeviceTexture();
}

bool BaseVideoTexture::MainThreadCleanup()
{
    ReleaseVideoMemory();
    RemoveFromVideoList(this);
    DeleteDeviceTexture();
    return Super::MainThreadCleanup();
}

void BaseVideoTexture::DeleteDeviceTexture()
{
    GfxDevice* device = GetGfxDeviceIfAny();
    if (device != nullptr && m_TextureID != 0)
        device->DeleteTexture(m_TextureID);
}

void BaseVideoTexture::SetReadable(bool readable)
{
    if (CanSetReadable(readable))
        m_IsReadable = readable;
}

bool BaseVideoTexture::ExtractImage(ImageReference* destination, int) const
{
    if (m_ImageBuffer == nullptr)
        return false;
    ImageReference source(m_VideoWidth, m_VideoHeight, m_PaddedWidth * 4, GetBufferTextureFormat(), m_ImageBuffer);
    destination->BlitImage(source, ImageReference::BLIT_COPY);
    return true;
}

void BaseVideoTexture::ReleaseVideoMemory()
{
    if (m_ImageBuffer == nullptr)
        return;
    // The allocation starts one padded row before the buffer.
    NERIN_FREE(GetMemoryLabel(), m_ImageBuffer - m_PaddedWidth);
    m_ImageBuffer = nullptr;
}

void BaseVideoTexture::InitVideoMemory(int width, int height)
{
    // A buffer of an earlier size goes first; its padded width locates the allocation.
    ReleaseVideoMemory();

    width = std::max(width, 0);
    height = std::max(height, 0);
    m_VideoWidth = width;
    m_VideoHeight = height;
    const bool npot = IsNPOTTextureAllowed(false);
    m_TextureWidth = npot ? width : int(NextPowerOfTwo(unsigned(width)));
    m_TextureHeight = npot ? height : int(NextPowerOfTwo(unsigned(height)));
    m_PaddedWidth = std::min(width + 1, m_TextureWidth);
    m_PaddedHeight = std::min(height + 1, m_TextureHeight);
    if (width == 0 || height == 0)
        return;

    GfxDevice* device = GetGfxDeviceIfAny();
    const TextureColorSpace colorSpace = GetActiveTextureColorSpace();
    if (m_IsReadable)
    {
        const uint64_t pixelCount = uint64_t(m_PaddedWidth) * uint64_t(m_PaddedHeight + 1);
        if (pixelCount > 0xFFFFFFFFull || pixelCount * 4 > 0xFFFFFFFFull)
        {
            ErrorStringObject("integer overflow in multiplication", this);
            return;
        }
        void* allocation = malloc_internal(size_t(pixelCount) * 4, 16, GetMemoryLabel(), kAllocateOptionalMayFail,
                                           __FILE__, __LINE__);
        if (allocation == nullptr)
        {
            ErrorStringObject(Format("Could not allocate %dx%d pixels for the video buffer", m_PaddedWidth,
                                     m_PaddedHeight),
                              this);
            return;
        }
        m_ImageBuffer = static_cast<uint32_t*>(allocation) + m_PaddedWidth;
        std::fill_n(m_ImageBuffer, size_t(m_PaddedWidth) * m_PaddedHeight, kOpaqueBlack);

        const size_t blackBytes = size_t(m_TextureWidth) * m_TextureHeight * 4;
        uint32_t stackScratch[kStackScratchBytes / 4];
        uint32_t* black = stackScratch;
        if (blackBytes >= kStackScratchBytes)
            black = static_cast<uint32_t*>(NERIN_MALLOC_ALIGNED(kMemTextureTemp, blackBytes, 16));
        std::fill_n(black, blackBytes / 4, kOpaqueBlack);
        if (device != nullptr)
            device->UploadTexture2D(EnsureTextureID(), kTexDim2D, reinterpret_cast<uint8_t*>(black), int(blackBytes),
                                    m_TextureWidth, m_TextureHeight, GetBufferTextureFormat(), 1, 1, 0, kTexUsageNone,
                                    colorSpace);
        if (black != stackScratch)
            NERIN_FREE(kMemTextureTemp, black);
        m_DidUpdateThisFrame = true;
    }
    if (device != nullptr)
        device->SetTextureParams(EnsureTextureID(), kTexDim2D, kTexFilterBilinear, kTexWrapClamp, 1, false, colorSpace);

    m_UVScaleX = float(m_VideoWidth) / float(m_TextureWidth);
    m_UVScaleY = float(m_VideoHeight) / float(m_TextureHeight);
    NotifyUVScaleChanged();
}

void BaseVideoTexture::UploadTextureData()
{
    if (m_ImageBuffer != nullptr)
    {
        if (m_VideoHeight < m_PaddedHeight && m_PaddedHeight > 1)
            std::memcpy(m_ImageBuffer + size_t(m_VideoHeight) * m_PaddedWidth,
                        m_ImageBuffer + size_t(m_VideoHeight - 1) * m_PaddedWidth, size_t(m_PaddedWidth) * 4);
        if (m_VideoWidth < m_PaddedWidth && m_PaddedWidth > 1)
        {
            for (int row = 0; row < m_PaddedHeight; ++row)
            {
                uint32_t* line = m_ImageBuffer + size_t(row) * m_PaddedWidth;
                line[m_VideoWidth] = line[m_VideoWidth - 1];
            }
        }
        if (GfxDevice* device = GetGfxDeviceIfAny())
            device->UploadTextureSubData2D(EnsureTextureID(), reinterpret_cast<uint8_t*>(m_ImageBuffer),
                                           m_PaddedWidth * m_PaddedHeight * 4, 0, 0, 0, m_PaddedWidth, m_PaddedHeight,
                                           GetBufferTextureFormat(), GetActiveTextureColorSpace());
    }
    if (m_ImageBuffer != nullptr || !m_IsReadable)
        m_DidUpdateThisFrame = true;
}

void BaseVideoTexture::YuvToRgb(const YuvFrame& frame)
{
    if (frame.u == nullptr || frame.v == nullptr || frame.y == nullptr || m_ImageBuffer == nullptr)
        return;
    // Never past the picture the buffer was made for, whatever the frame says.
    const int width = std::min(frame.width, m_VideoWidth);
    const int height = std::min(frame.height, m_VideoHeight);
    if (height <= 0 || width <= 0)
        return;

    const ptrdiff_t yStride = frame.yStride;
    const ptrdiff_t uvStride = frame.uvStride;
    const ptrdiff_t uvOrigin = ptrdiff_t(frame.offsetY / 2) * uvStride + frame.offsetX / 2;
    const ptrdiff_t yOrigin = ptrdiff_t(frame.offsetY) * yStride + frame.offsetX;
    const int32_t* adjY = kTables.adjY.data();
    const int32_t* adjCrr = kTables.adjCrr.data();
    const int32_t* adjCrg = kTables.adjCrg.data();
    const int32_t* adjCbg = kTables.adjCbg.data();
    const int32_t* adjCbb = kTables.adjCbb.data();
    const int uvStep = frame.uvStep;

    for (int r = 0; r < height; r += 2)
    {
        const bool hasSecondRow = r + 1 < height;
        const uint8_t* y0 = frame.y + yOrigin + yStride * r;
        const uint8_t* y1 = y0 + yStride;
        const ptrdiff_t uvRow = uvOrigin + (uvStride * r) / 2;
        const uint8_t* cb = frame.u + uvRow;
        const uint8_t* cr = frame.v + uvRow;
        uint32_t* out0 = m_ImageBuffer + size_t(height - 1 - r) * m_PaddedWidth;
        uint32_t* out1 = out0 - m_PaddedWidth;

        int c = 0;
        // Pairs of columns both inside the picture; an odd last column follows on its own.
        for (; c + 1 < width; c += 2)
        {
            const int u = *cb, v = *cr;
            cb += uvStep;
            cr += uvStep;
            const int red = adjCrr[v], green = adjCbg[u] + adjCrg[v], blue = adjCbb[u];
            int l = adjY[y0[c]];
            out0[c] = (out0[c] & kAlphaMask) | PackRGB(kClamp[l + red], kClamp[l - green], kClamp[l + blue]);
            l = adjY[y0[c + 1]];
            out0[c + 1] = (out0[c + 1] & kAlphaMask) | PackRGB(kClamp[l + red], kClamp[l - green], kClamp[l + blue]);
            if (hasSecondRow)
            {
                l = adjY[y1[c]];
                out1[c] = (out1[c] & kAlphaMask) | PackRGB(kClamp[l + red], kClamp[l - green], kClamp[l + blue]);
                l = adjY[y1[c + 1]];
                out1[c + 1] =
                    (out1[c + 1] & kAlphaMask) | PackRGB(kClamp[l + red], kClamp[l - green], kClamp[l + blue]);
            }
        }
        if (c < width)
        {
            const int u = *cb, v = *cr;
            const int red = adjCrr[v], green = adjCbg[u] + adjCrg[v], blue = adjCbb[u];
            int l = adjY[y0[c]];
            out0[c] = (out0[c] & kAlphaMask) | PackRGB(kClamp[l + red], kClamp[l - green], kClamp[l + blue]);
            if (hasSecondRow)
            {
                l = adjY[y1[c]];
                out1[c] = (out1[c] & kAlphaMask) | PackRGB(kClamp[l + red], kClamp[l - green], kClamp[l + blue]);
            }
        }
    }
}

void BaseVideoTexture::YUYVToRGBA(const uint8_t* source)
{
    const int width = GetDataWidth();
    const int height = GetDataHeight();
    if (source == nullptr || m_ImageBuffer == nullptr || height <= 0 || width < 2)
        return;
    const size_t sourceRowBytes = size_t(m_PaddedWidth) * 2;
    for (int k = 0; k < height; ++k)
    {
        const uint8_t* in = source + sourceRowBytes * k;
        uint32_t* out = m_ImageBuffer + size_t(height - 1 - k) * m_PaddedWidth;
        for (int c = 0; c + 1 < width; c += 2, in += 4)
        {
            const int u = in[1], v = in[3];
            const int red = kTables.adjCrr[v], green = kTables.adjCbg[u] + kTables.adjCrg[v],
                      blue = kTables.adjCbb[u];
            int l = kTables.adjY[in[0]];
            out[c] = 255u | PackRGB(kClamp[l + red], kClamp[l - green], kClamp[l + blue]);
            l = kTables.adjY[in[2]];
            out[c + 1] = 255u | PackRGB(kClamp[l + red], kClamp[l - green], kClamp[l + blue]);
        }
    }
}

void BaseVideoTexture::StopVideoTextures()
{
    Mutex::AutoLock lock(VideoListMutex());
    for (BaseVideoTexture* texture : VideoList())
    {
        texture->Stop();
        texture->UnloadFromGfxDevice(false);
        texture->UploadToGfxDevice();
    }
}

void BaseVideoTexture::PauseVideoTextures()
{
    Mutex::AutoLock lock(VideoListMutex());
    for (BaseVideoTexture* texture : VideoList())
        texture->Pause();
}

void BaseVideoTexture::UpdateVideoTextures()
{
    Mutex::AutoLock lock(VideoListMutex());
    for (BaseVideoTexture* texture : VideoList())
    {
        texture->m_DidUpdateThisFrame = false;
        if (texture->IsPlaying())
            texture->Update();
    }
}
