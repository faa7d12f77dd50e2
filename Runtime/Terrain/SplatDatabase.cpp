#include "Runtime/Terrain/SplatDatabase.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Terrain/Heightmap.h"
#include "Runtime/Images/Image.h"
#include "Runtime/Images/TextureFormat.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
const int kBaseMapHideFlags = 13;
// Set in the awake mode when the object was read on the loading thread.
const int kSplatsLoadedThreaded = 2;

int ClampResolution(int resolution)
{
    return std::clamp(resolution, int(SplatDatabase::kMinResolution), int(SplatDatabase::kMaxResolution));
}

// Truncation toward zero that stays defined for values outside the int range (and NaN, which gives 0).
int64_t Truncate(double value)
{
    if (!(value == value))
        return 0;
    const double limit = 4.0e18;
    return int64_t(std::clamp(value, -limit, limit));
}

uint8_t WeightByte(float c)
{
    c = std::max(0.0F, c);
    return c > 1.0F ? 255 : uint8_t(c * 255.0F + 0.5F);
}

// One layer's nearest-texel walk over the chosen mip, in 16.16 positions wrapped by the masks.
struct LayerSampler
{
    std::vector<ColorRGBA32> pixels;
    int width = 1;
    uint32_t stepX = 0, stepZ = 0, maskX = 0, maskZ = 0, offX = 0, posZ = 0;
    uint32_t posX = 0, rowStart = 0;
};

// Each level the 2 x 2 average of the one above (edge texels repeat for odd sizes): the base map is
// recomputed whenever a terrain loads, so its chain is built here in one pass per level.
void RebuildBasemapMips(Texture2D& basemap)
{
    for (int level = 1; level < basemap.CountDataMipmaps(); ++level)
    {
        ImageReference above, below;
        if (!basemap.GetWriteImageReference(&above, 0, level - 1) || !basemap.GetWriteImageReference(&below, 0, level))
            return;
        const int aw = above.GetWidth(), ah = above.GetHeight();
        for (int y = 0; y < below.GetHeight(); ++y)
        {
            const uint8_t* row0 = above.GetRowPtr(std::min(2 * y, ah - 1));
            const uint8_t* row1 = above.GetRowPtr(std::min(2 * y + 1, ah - 1));
            uint8_t* out = below.GetRowPtr(y);
            for (int x = 0; x < below.GetWidth(); ++x)
            {
                const int x0 = 4 * std::min(2 * x, aw - 1), x1 = 4 * std::min(2 * x + 1, aw - 1);
                for (int c = 0; c < 4; ++c)
                    out[4 * x + c] = uint8_t((row0[x0 + c] + row0[x1 + c] + row1[x0 + c] + row1[x1 + c] + 2) >> 2);
            }
        }
    }
}

// The rectangle's part inside 0..resolution on both axes; false when nothing is left.
struct ClippedRect
{
    int x0, y0, x1, y1;
};
bool Clip(int x, int y, int width, int height, int resolution, ClippedRect& out)
{
    out.x0 = std::max(x, 0);
    out.y0 = std::max(y, 0);
    out.x1 = int(std::min<int64_t>(int64_t(x) + width, resolution));
    out.y1 = int(std::min<int64_t>(int64_t(y) + height, resolution));
    return out.x0 < out.x1 && out.y0 < out.y1;
}
}

SplatDatabase::~SplatDatabase()
{
    if (m_BaseMap != nullptr)
    {
        if (m_BaseMapHasInstanceID)
            DestroySingleObject(m_BaseMap);
        else
            delete_object_internal(m_BaseMap);
    }
    m_BaseMap = nullptr;
}

Texture2D* SplatDatabase::ResolveAlphamap(size_t index, bool threadSafe) const
{
    if (index >= m_AlphaTextures.size())
        return nullptr;
    if (threadSafe)
        return dynamic_cast<Texture2D*>(InstanceIDToObjectThreadSafe(m_AlphaTextures[index].GetInstanceID()));
    return m_AlphaTextures[index];
}

Texture2D* SplatDatabase::GetAlphaTexture(int index)
{
    return index >= 0 ? ResolveAlphamap(size_t(index), false) : nullptr;
}

void SplatDatabase::ClearAlphaMap(Texture2D& texture, float red)
{
    ImageReference image;
    if (!texture.GetWriteImageReference(&image, 0, 0))
    {
        ErrorString("Unable to retrieve image reference");
        return;
    }
    // ARGB 32 bit: alpha, red, green, blue.
    const uint8_t pixel[4] = {WeightByte(0.0F), WeightByte(red), WeightByte(0.0F), WeightByte(0.0F)};
    for (int row = 0; row < image.GetHeight(); ++row)
    {
        uint8_t* line = image.GetRowPtr(row);
        for (int column = 0; column < image.GetWidth(); ++column)
            std::memcpy(line + 4 * column, pixel, 4);
    }
    texture.UpdateImageData();
}

Texture2D* SplatDatabase::AllocateAlphamap(float red)
{
    Texture2D* texture = CreateObjectFromCode<Texture2D>(kDefaultAwakeFromLoad, kMemBaseObject);
    texture->ResizeWithFormat(m_AlphamapResolution, m_AlphamapResolution, kTexFormatARGB32, true);
    texture->SetWrapMode(kTexWrapClamp);
    ClearAlphaMap(*texture, red);
    texture->SetName(Format("SplatAlpha %u", unsigned(m_AlphaTextures.size())).c_str());
    return texture;
}

void SplatDatabase::SetSplatPrototypes(const std::vector<SplatPrototype>& prototypes)
{
    const int count = int(prototypes.size());
    const size_t needed = size_t(((count - 1) >> 2) + 1);
    while (m_AlphaTextures.size() < needed)
    {
        Texture2D* texture = AllocateAlphamap(m_AlphaTextures.empty() ? 1.0F : 0.0F);
        m_AlphaTextures.push_back(PPtr<Texture2D>(texture));
    }
    if (m_AlphaTextures.size() > needed)
    {
        for (size_t k = needed; k < m_AlphaTextures.size(); ++k)
            if (Texture2D* texture = m_AlphaTextures[k])
                DestroySingleObject(texture);
        m_AlphaTextures.resize(needed);
    }
    m_Splats = prototypes;
    RecalculateBasemap(true);
}

void SplatDatabase::SetAlphamapResolution(int resolution)
{
    m_AlphamapResolution = ClampResolution(resolution);
    for (size_t k = 0; k < m_AlphaTextures.size(); ++k)
        if (Texture2D* texture = m_AlphaTextures[k])
        {
            texture->ResizeWithFormat(m_AlphamapResolution, m_AlphamapResolution, kTexFormatARGB32, true);
            ClearAlphaMap(*texture, k == 0 ? 1.0F : 0.0F);
        }
    RecalculateBasemap(true);
}

void SplatDatabase::SetBaseMapResolution(int resolution)
{
    m_BaseMapResolution = ClampResolution(resolution);
    RecalculateBasemap(true);
}

void SplatDatabase::SetAlphamaps(int x, int y, int width, int height, const float* values)
{
    const int layers = int(m_Splats.size());
    ClippedRect clip;
    if (values != nullptr && width > 0 && height > 0 && Clip(x, y, width, height, m_AlphamapResolution, clip))
    {
        const int clippedWidth = clip.x1 - clip.x0, clippedHeight = clip.y1 - clip.y0;
        std::vector<ColorRGBAf> colors(size_t(clippedWidth) * size_t(clippedHeight));
        for (size_t k = 0; k < m_AlphaTextures.size(); ++k)
        {
            const int first = int(k) * 4;
            const int channels = std::min(4, layers - first);
            std::fill(colors.begin(), colors.end(), ColorRGBAf(0, 0, 0, 0));
            for (int row = clip.y0; row < clip.y1; ++row)
                for (int column = clip.x0; column < clip.x1; ++column)
                {
                    ColorRGBAf& color = colors[size_t(row - clip.y0) * size_t(clippedWidth) + size_t(column - clip.x0)];
                    const size_t source = (size_t(row - y) * size_t(width) + size_t(column - x)) * size_t(layers) + size_t(first);
                    for (int c = 0; c < channels; ++c)
                        color.GetPtr()[c] = values[source + size_t(c)];
                }
            if (Texture2D* texture = ResolveAlphamap(k, false))
            {
                texture->SetPixels(clip.x0, clip.y0, clippedWidth, clippedHeight, int(colors.size()), colors.data(), 0);
                texture->UpdateImageData();
            }
            else
                ErrorStringObject(Format("splatdatabase alphamap %d is null", int(k)), &m_Owner);
        }
    }
    m_BaseMapDirty = true;
}

void SplatDatabase::GetAlphamaps(int x, int y, int width, int height, float* values)
{
    const int layers = int(m_Splats.size());
    ClippedRect clip;
    if (values == nullptr || width <= 0 || height <= 0 || !Clip(x, y, width, height, m_AlphamapResolution, clip))
        return;
    const int clippedWidth = clip.x1 - clip.x0, clippedHeight = clip.y1 - clip.y0;
    std::vector<ColorRGBAf> colors(size_t(clippedWidth) * size_t(clippedHeight));
    for (size_t k = 0; k < m_AlphaTextures.size(); ++k)
    {
        const int first = int(k) * 4;
        const int channels = std::min(4, layers - first);
        std::fill(colors.begin(), colors.end(), ColorRGBAf(0, 0, 0, 0));
        if (Texture2D* texture = ResolveAlphamap(k, false))
            texture->GetPixels(clip.x0, clip.y0, clippedWidth, clippedHeight, 0, colors.data());
        else
            ErrorStringObject(Format("splatdatabase alphamap %d is null", int(k)), &m_Owner);
        for (int row = clip.y0; row < clip.y1; ++row)
            for (int column = clip.x0; column < clip.x1; ++column)
            {
                const ColorRGBAf& color = colors[size_t(row - clip.y0) * size_t(clippedWidth) + size_t(column - clip.x0)];
                const size_t target = (size_t(row - y) * size_t(width) + size_t(column - x)) * size_t(layers) + size_t(first);
                for (int c = 0; c < channels; ++c)
                    values[target + size_t(c)] = color.GetPtr()[c];
            }
    }
}

void SplatDatabase::GetAlphamaps(dynamic_array<uint8_t>& out)
{
    // The loading thread resolves through the thread-safe lookup; so does this, on either thread.
    const int layers = int(m_Splats.size());
    for (size_t k = 0; k < m_AlphaTextures.size(); ++k)
    {
        Texture2D* texture = ResolveAlphamap(k, true);
        if (texture == nullptr)
        {
            ErrorStringObject(Format("splatdatabase alphamap %d is null", int(k)), &m_Owner);
            continue;
        }
        if (texture->GetDataWidth() != m_AlphamapResolution)
        {
            if (k == 0)
            {
                WarningStringObject(Format("splatdatabase alphamap %d texture size doesn't match alphamap resolution setting: please resave the terrain asset.", int(k)), &m_Owner);
                m_AlphamapResolution = texture->GetDataWidth();
            }
            else
                ErrorStringObject(Format("splatdatabase alphamap %d texture size doesn't match to other alphamap textures.", int(k)), &m_Owner);
        }
    }
    const int resolution = m_AlphamapResolution;
    const size_t texels = size_t(resolution) * size_t(resolution);
    out.resize_initialized(texels * size_t(layers), 0);
    std::vector<ColorRGBA32> pixels;
    for (size_t k = 0; k < m_AlphaTextures.size(); ++k)
    {
        const int first = int(k) * 4;
        const int channels = std::min(4, layers - first);
        // Alphamaps past the layers' (a damaged file may list hundreds) hold no weight to read.
        if (channels <= 0)
            break;
        Texture2D* texture = ResolveAlphamap(k, true);
        pixels.assign(texels, ColorRGBA32(0, 0, 0, 0));
        if (texture == nullptr || texture->GetDataWidth() != resolution || texture->GetDataHeight() != resolution ||
            !texture->GetPixels32(0, pixels.data()))
        {
            ErrorStringObject(Format("splatdatabase alphamap %d is invalid", int(k)), &m_Owner);
            std::fill(pixels.begin(), pixels.end(), ColorRGBA32(0, 0, 0, 0));
        }
        for (size_t p = 0; p < texels; ++p)
        {
            const uint8_t bytes[4] = {pixels[p].r, pixels[p].g, pixels[p].b, pixels[p].a};
            for (int c = 0; c < channels; ++c)
                out[p * size_t(layers) + size_t(first + c)] = bytes[c];
        }
    }
}

void SplatDatabase::CheckStoredResolutions()
{
    // Stored values are not clamped when read; a damaged file must not size textures by them.
    const char* const names[2] = {"alphamap", "base map"};
    int32_t* const values[2] = {&m_AlphamapResolution, &m_BaseMapResolution};
    for (int i = 0; i < 2; ++i)
        if (*values[i] != ClampResolution(*values[i]))
        {
            const int clamped = ClampResolution(*values[i]);
            ErrorStringObject(Format("Terrain data \"%s\": the stored %s resolution %d is outside 16 to 2048; %d is used", m_Owner.GetName(),
                                     names[i], int(*values[i]), clamped),
                              &m_Owner);
            *values[i] = clamped;
        }
}

void SplatDatabase::RecalculateBasemap(bool upload)
{
    CheckStoredResolutions();
    const int resolution = m_BaseMapResolution;
    const Vector3f size = m_Owner.GetHeightmap().GetSize();
    const int layers = int(m_Splats.size());

    if (m_BaseMap == nullptr)
    {
        m_BaseMap = NERIN_NEW(Texture2D, kMemBaseObject)(kMemBaseObject, upload ? kObjectCreateDefault : kObjectCreateFromLoadingThread);
        m_BaseMap->Reset();
        m_BaseMap->InitTexture(resolution, resolution, kTexFormatRGBA32, true, 1);
    }
    else if (m_BaseMap->GetDataWidth() != resolution || m_BaseMap->GetDataHeight() != resolution ||
             m_BaseMap->GetTextureFormat() != kTexFormatRGBA32 || !m_BaseMap->HasMipMap())
        m_BaseMap->ResizeWithFormat(resolution, resolution, kTexFormatRGBA32, true);

    std::vector<LayerSampler> samplers(static_cast<size_t>(layers));
    bool anySRGB = false;
    for (int i = 0; i < layers; ++i)
    {
        LayerSampler& sampler = samplers[size_t(i)];
        const SplatPrototype& layer = m_Splats[size_t(i)];
        Texture2D* texture = upload ? static_cast<Texture2D*>(layer.texture)
                                    : dynamic_cast<Texture2D*>(InstanceIDToObjectThreadSafe(layer.texture.GetInstanceID()));
        if (texture == nullptr)
        {
            ErrorStringObject(Format("Terrain splat %d is null.", i), &m_Owner);
            sampler.pixels.assign(1, ColorRGBA32(255, 255, 255, 255));
            continue;
        }
        if (texture->GetStoredColorSpace() != kTexColorSpaceLinear)
            anySRGB = true;
        const int w = texture->GetDataWidth(), h = texture->GetDataHeight();
        const double tilesX = double(size.x / layer.tileSize.x), tilesZ = double(size.z / layer.tileSize.y);
        const int64_t pixelsX = std::max<int64_t>(1, Truncate(double(resolution) / tilesX));
        const int64_t pixelsZ = std::max<int64_t>(1, Truncate(double(resolution) / tilesZ));
        const int64_t ratio = (int64_t(w) * int64_t(h)) / (pixelsX * pixelsZ);
        int64_t mip = ratio > 0 ? Truncate(std::log2(double(ratio)) * 0.5) : 0;
        mip = mip < 0 ? 0 : std::min<int64_t>(mip, std::max(texture->CountMipmaps() - 1, 0));
        const int minSize = GetMinimumTextureMipSizeForFormat(texture->GetTextureFormat());
        const int mw = std::max(w >> mip, minSize), mh = std::max(h >> mip, minSize);
        sampler.width = mw;
        sampler.pixels.assign(size_t(mw) * size_t(mh), ColorRGBA32(0, 0, 0, 0));
        if (!texture->GetPixels32(int(mip), sampler.pixels.data()))
        {
            ErrorStringObject("Failed to get pixels of splat texture", &m_Owner);
            std::fill(sampler.pixels.begin(), sampler.pixels.end(), ColorRGBA32(0, 0, 0, 0));
        }
        sampler.stepX = uint32_t(Truncate(tilesX * mw / resolution * 65536.0));
        sampler.stepZ = uint32_t(Truncate(tilesZ * mh / resolution * 65536.0));
        sampler.maskX = uint32_t(mw) * 65536u - 1u;
        sampler.maskZ = uint32_t(mh) * 65536u - 1u;
        sampler.offX = uint32_t(Truncate(double(layer.tileOffset.x / size.x) * tilesX)) * uint32_t(mw) * 65536u;
        const uint32_t halfStepZ = uint32_t(int32_t(sampler.stepZ) / 2);
        sampler.posZ = (halfStepZ + uint32_t(Truncate(double(layer.tileOffset.y / size.z) * tilesZ)) * uint32_t(mh) * 65536u) & sampler.maskZ;
    }
    m_BaseMap->SetStoredColorSpaceNoDirtyNoApply(anySRGB ? TextureColorSpace(1) : kTexColorSpaceLinear);

    dynamic_array<uint8_t> weights(kMemTerrainTemp);
    GetAlphamaps(weights);
    // Alphamap 0 may have set a resolution of nothing: then every weight reads 0.
    const int alphaResolution = std::max(m_AlphamapResolution, 1);
    if (weights.size() < size_t(alphaResolution) * size_t(alphaResolution) * size_t(layers))
        weights.resize_initialized(size_t(alphaResolution) * size_t(alphaResolution) * size_t(layers), 0);
    const int64_t texelsPerPixel = (int64_t(alphaResolution) * 65536) / resolution;

    uint8_t* target = m_BaseMap->GetRawImageData();
    if (layers == 0)
        std::memset(target, 255, size_t(resolution) * size_t(resolution) * 4);
    for (int y = 0; y < resolution && layers > 0; ++y)
    {
        const int64_t ay = (int64_t(y) * texelsPerPixel) >> 16;
        for (LayerSampler& sampler : samplers)
        {
            sampler.posX = (uint32_t(int32_t(sampler.stepX) / 2) + sampler.offX) & sampler.maskX;
            sampler.rowStart = (sampler.posZ >> 16) * uint32_t(sampler.width);
        }
        for (int x = 0; x < resolution; ++x)
        {
            const int64_t ax = (int64_t(x) * texelsPerPixel) >> 16;
            const uint8_t* texelWeights = weights.data() + (size_t(ay) * size_t(alphaResolution) + size_t(ax)) * size_t(layers);
            int sum[3] = {0, 0, 0};
            LayerSampler* sampler = samplers.data();
            for (int i = 0; i < layers; ++i, ++sampler)
            {
                const ColorRGBA32 t = sampler->pixels.data()[(sampler->posX >> 16) + sampler->rowStart];
                const int g = texelWeights[i];
                sampler->posX = (sampler->posX + sampler->stepX) & sampler->maskX;
                sum[0] += (t.r * g) >> 8;
                sum[1] += (t.g * g) >> 8;
                sum[2] += (t.b * g) >> 8;
            }
            // Each channel saturates on its own rather than carrying into the next.
            uint8_t* pixel = target + (size_t(y) * size_t(resolution) + size_t(x)) * 4;
            pixel[0] = uint8_t(std::min(sum[0], 255));
            pixel[1] = uint8_t(std::min(sum[1], 255));
            pixel[2] = uint8_t(std::min(sum[2], 255));
            pixel[3] = 0;
        }
        for (LayerSampler& sampler : samplers)
            sampler.posZ = (sampler.posZ + sampler.stepZ) & sampler.maskZ;
    }
    RebuildBasemapMips(*m_BaseMap);
    if (upload)
        GiveBasemapToDevice();
    m_BaseMapDirty = false;
}

void SplatDatabase::GiveBasemapToDevice()
{
    if (!m_BaseMapHasInstanceID)
    {
        Object::AllocateAndAssignInstanceID(m_BaseMap);
        m_BaseMap->SetHideFlags(kBaseMapHideFlags);
        m_BaseMap->SetWrapMode(kTexWrapClamp);
        m_BaseMapHasInstanceID = true;
    }
    m_BaseMap->AwakeFromLoad(kDefaultAwakeFromLoad);
}

bool SplatDatabase::RecalculateBasemapIfDirty()
{
    if (!m_BaseMapDirty)
        return false;
    RecalculateBasemap(true);
    return true;
}

void SplatDatabase::UploadBasemap()
{
    if (m_BaseMap != nullptr)
        GiveBasemapToDevice();
}

void SplatDatabase::AwakeFromLoad(int mode)
{
    // Data without the alphamaps its layers need (written without them, or naming textures that are
    // gone) gets new ones, layer 0 everywhere, read on either thread: otherwise its weights read as
    // zeros and scripts could not paint it. The loading thread has computed the base map from those
    // zeros, so a terrain that gets alphamaps here has it computed again.
    const bool threaded = (mode & kSplatsLoadedThreaded) != 0;
    CheckStoredResolutions();
    const size_t needed = m_Splats.empty() ? 0 : size_t(((int(m_Splats.size()) - 1) >> 2) + 1);
    if (m_AlphaTextures.size() < needed)
        m_AlphaTextures.resize(needed);
    bool made = false;
    for (size_t k = 0; k < needed; ++k)
        if (ResolveAlphamap(k, false) == nullptr)
        {
            Texture2D* texture = AllocateAlphamap(k == 0 ? 1.0F : 0.0F);
            texture->SetName(Format("SplatAlpha %u", unsigned(k)).c_str());
            m_AlphaTextures[k] = PPtr<Texture2D>(texture);
            made = true;
        }
    if (!threaded || made)
        m_BaseMapDirty = true;
}
