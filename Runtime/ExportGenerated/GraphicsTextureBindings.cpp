// The texture, 2D texture, cube map and 3D texture members of the Graphics binding file (declared in
// GraphicsTextureBindings.h, registered by the Graphics table).

#include "Runtime/ExportGenerated/GraphicsTextureBindings.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "Runtime/ExportGenerated/BindingObjectResolution.h"
#include "Runtime/ExportGenerated/GraphicsBindingSupport.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/Images/ImageConversion.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Textures/CubemapTexture.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/Texture3D.h"
#include "Runtime/Textures/TextureAtlas.h"
#include "Runtime/Utilities/LogAssert.h"

// ---------------------------------------------------------------------------------------------------------
// Texture

int Texture_Get_Custom_PropMasterTextureLimit()
{
    return Texture::GetMasterTextureLimit();
}

void Texture_Set_Custom_PropMasterTextureLimit(int value)
{
    Texture::SetMasterTextureLimit(value, true);
}

int Texture_Get_Custom_PropAnisotropicFiltering()
{
    return Texture::GetAnisoLimit();
}

void Texture_Set_Custom_PropAnisotropicFiltering(int value)
{
    Texture::SetAnisoLimit(value);
}

void Texture_CUSTOM_SetGlobalAnisotropicFilteringLimits(int forcedMinimum, int globalMaximum)
{
    Texture::SetGlobalAnisoLimits(forcedMinimum, globalMaximum);
}

int Texture_CUSTOM_Internal_GetWidth(ScriptingObjectPtr texture)
{
    const Texture* object = ResolveLeafBindingObject<Texture>(texture);
    return object != nullptr ? object->GetDataWidth() : 0;
}

int Texture_CUSTOM_Internal_GetHeight(ScriptingObjectPtr texture)
{
    const Texture* object = ResolveLeafBindingObject<Texture>(texture);
    return object != nullptr ? object->GetDataHeight() : 0;
}

int Texture_Get_Custom_PropFilterMode(ScriptingObjectPtr self)
{
    const Texture* object = ResolveLeafBindingObject<Texture>(self);
    return object != nullptr ? int(object->GetFilterMode()) : int();
}

void Texture_Set_Custom_PropFilterMode(ScriptingObjectPtr self, int value)
{
    ResolveBindingObjectOrRaise<Texture>(self).SetFilterMode(value);
}

int Texture_Get_Custom_PropAnisoLevel(ScriptingObjectPtr self)
{
    const Texture* object = ResolveLeafBindingObject<Texture>(self);
    return object != nullptr ? int(object->GetAnisoLevel()) : int();
}

void Texture_Set_Custom_PropAnisoLevel(ScriptingObjectPtr self, int value)
{
    ResolveBindingObjectOrRaise<Texture>(self).SetAnisoLevel(value);
}

int Texture_Get_Custom_PropWrapMode(ScriptingObjectPtr self)
{
    const Texture* object = ResolveLeafBindingObject<Texture>(self);
    return object != nullptr ? int(object->GetWrapMode()) : int();
}

void Texture_Set_Custom_PropWrapMode(ScriptingObjectPtr self, int value)
{
    ResolveBindingObjectOrRaise<Texture>(self).SetWrapMode(value);
}

float Texture_Get_Custom_PropMipMapBias(ScriptingObjectPtr self)
{
    const Texture* object = ResolveLeafBindingObject<Texture>(self);
    return object != nullptr ? float(object->GetMipMapBias()) : float();
}

void Texture_Set_Custom_PropMipMapBias(ScriptingObjectPtr self, float value)
{
    ResolveBindingObjectOrRaise<Texture>(self).SetMipMapBias(value);
}

void Texture_CUSTOM_Internal_GetTexelSize(ScriptingObjectPtr texture, Vector2f& value)
{
    Texture& t = ResolveBindingObjectOrRaise<Texture>(texture);
    value = Vector2f(t.GetTexelSizeX(), t.GetTexelSizeY());
}

intptr_t Texture_CUSTOM_GetNativeTexturePtr(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<Texture>(self).GetNativeTexturePtr();
}

int Texture_CUSTOM_GetNativeTextureID(ScriptingObjectPtr self)
{
    return int(uint32_t(TextureIdMap::QueryNativeTexture(ResolveBindingObjectOrRaise<Texture>(self).GetTextureID())));
}

// ---------------------------------------------------------------------------------------------------------
// Texture2D

// The pixel members of 2D textures and cube maps: the texture must be readable.
static Texture2D& ReadableTexture(ScriptingObjectPtr self)
{
    Texture2D& texture = ResolveBindingObjectOrRaise<Texture2D>(self);
    if (!texture.IsReadable())
        RaiseMonoException("Texture '%s' is not readable, the texture memory can not be accessed from scripts. You can make "
                           "the texture readable in the Texture Import Settings.",
                           texture.GetName());
    return texture;
}

static void RaiseTextureCreationFailed()
{
    RaiseMonoException("Failed to create texture because of invalid parameters.");
}

// A new object of the class under the label of base objects, with an instance ID, Reset.
template<class T>
static T* NewResetObject()
{
    T* object = NERIN_NEW(T, kMemBaseObject)(kMemBaseObject, kObjectCreateDefault);
    Object::AllocateAndAssignInstanceID(object);
    object->Reset();
    return object;
}

// The steps after a successful initialisation of a texture made by a script.
static void ConnectCreatedTexture(ScriptingObjectPtr wrapper, Texture& texture)
{
    ConnectScriptingWrapperToObject(wrapper, &texture);
    texture.AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
}

// One side of a mip level, at least 1; a level outside 0..30 gives 1 (the texture logs the level).
static int MipLevelSize(int size, int mipLevel)
{
    return mipLevel >= 0 && mipLevel < 31 ? std::max(1, size >> mipLevel) : 1;
}

int Texture2D_Get_Custom_PropMipmapCount(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<Texture2D>(self).CountDataMipmaps();
}

void Texture2D_CUSTOM_Internal_Create(ScriptingObjectPtr wrapper, int width, int height, int format, unsigned char mipmap,
                                      unsigned char linear, intptr_t nativeTexture)
{
    Texture2D* texture = NewResetObject<Texture2D>();
    if (!texture->InitTexture(width, height, TextureFormat(format), mipmap ? Texture2D::kInitMipMaps : 0, 1, nativeTexture))
    {
        DestroySingleObject(texture);
        RaiseTextureCreationFailed();
    }
    texture->SetStoredColorSpace(linear ? TextureColorSpace(0) : TextureColorSpace(1));
    ConnectCreatedTexture(wrapper, *texture);
}

void Texture2D_CUSTOM_UpdateExternalTexture(ScriptingObjectPtr self, intptr_t nativeTexture)
{
    Texture2D& texture = ResolveBindingObjectOrRaise<Texture2D>(self);
    if (IsGfxDevice())
        GetGfxDevice().UpdateExternalTextureFromNative(texture.GetTextureID(), nativeTexture);
}

int Texture2D_Get_Custom_PropFormat(ScriptingObjectPtr self)
{
    return int(ResolveBindingObjectOrRaise<Texture2D>(self).GetTextureFormat());
}

void Texture2D_CUSTOM_INTERNAL_CALL_SetPixel(ScriptingObjectPtr self, int x, int y, const ColorRGBAf& color)
{
    ReadableTexture(self).SetPixel(0, x, y, color);
}

ColorRGBAf Texture2D_CUSTOM_GetPixel(ScriptingObjectPtr self, int x, int y)
{
    return ReadableTexture(self).GetPixel(0, x, y);
}

ColorRGBAf Texture2D_CUSTOM_GetPixelBilinear(ScriptingObjectPtr self, float u, float v)
{
    return ReadableTexture(self).GetPixelBilinear(0, u, v);
}

void Texture2D_CUSTOM_SetPixels(ScriptingObjectPtr self, int x, int y, int blockWidth, int blockHeight, ScriptingArrayPtr colors,
                                int mipLevel)
{
    Texture2D& texture = ReadableTexture(self);
    texture.SetPixels(x, y, blockWidth, blockHeight, BindingArrayLength(colors), BindingArrayData<ColorRGBAf>(colors), mipLevel, 0);
}

void Texture2D_CUSTOM_SetPixels32(ScriptingObjectPtr self, ScriptingArrayPtr colors, int mipLevel)
{
    Texture2D& texture = ReadableTexture(self);
    texture.SetPixels32(mipLevel, BindingArrayData<ColorRGBA32>(colors), BindingArrayLength(colors));
}

bool Texture2D_CUSTOM_LoadImage(ScriptingObjectPtr self, ScriptingArrayPtr data)
{
    Texture2D& texture = ResolveBindingObjectOrRaise<Texture2D>(self);
    const TextureFormat format = texture.GetTextureFormat();
    const bool compress = format == kTexFormatDXT1 || format == kTexFormatDXT3 || format == kTexFormatDXT5;
    return LoadMemoryBufferIntoTexture(texture, BindingArrayData<uint8_t>(data), size_t(BindingArrayLength(data)),
                                       compress ? kLoadImageDXTCompressDithered : kLoadImageUncompressed, false);
}

// A block whose pixel count does not fit 32 bits gives null.
ScriptingArrayPtr Texture2D_CUSTOM_GetPixels(ScriptingObjectPtr self, int x, int y, int blockWidth, int blockHeight, int mipLevel)
{
    Texture2D& texture = ReadableTexture(self);
    const int count = int(uint32_t(blockWidth) * uint32_t(blockHeight));
    if (blockWidth != 0 && count / blockWidth != blockHeight)
        return nullptr;
    CommonScriptingClasses* common = BindingCommonClasses();
    ScriptingArrayPtr array = CreateBindingValueArray<ColorRGBAf>(common != nullptr ? common->color : nullptr, count, nullptr);
    if (array != nullptr)
        texture.GetPixels(x, y, blockWidth, blockHeight, mipLevel, BindingArrayData<ColorRGBAf>(array), 0);
    return array;
}

ScriptingArrayPtr Texture2D_CUSTOM_GetPixels32(ScriptingObjectPtr self, int mipLevel)
{
    Texture2D& texture = ReadableTexture(self);
    const int width = MipLevelSize(texture.GetDataWidth(), mipLevel);
    const int height = MipLevelSize(texture.GetDataHeight(), mipLevel);
    CommonScriptingClasses* common = BindingCommonClasses();
    ScriptingArrayPtr array = CreateBindingValueArray<ColorRGBA32>(common != nullptr ? common->color32 : nullptr, width * height, nullptr);
    if (array != nullptr)
        texture.GetPixels32(mipLevel, BindingArrayData<ColorRGBA32>(array));
    return array;
}

void Texture2D_CUSTOM_Apply(ScriptingObjectPtr self, unsigned char updateMipmaps, unsigned char makeNoLongerReadable)
{
    ReadableTexture(self).Apply(updateMipmaps != 0, makeNoLongerReadable != 0);
}

bool Texture2D_CUSTOM_Resize(ScriptingObjectPtr self, int width, int height, int format, unsigned char hasMipMap)
{
    return ResolveBindingObjectOrRaise<Texture2D>(self).ResizeWithFormat(width, height, TextureFormat(format), hasMipMap != 0);
}

bool Texture2D_CUSTOM_Internal_ResizeWH(ScriptingObjectPtr self, int width, int height)
{
    Texture2D& texture = ReadableTexture(self);
    return texture.ResizeWithFormat(width, height, texture.GetTextureFormat(), texture.HasMipMap());
}

void Texture2D_CUSTOM_INTERNAL_CALL_Compress(ScriptingObjectPtr self, unsigned char highQuality)
{
    ResolveBindingObjectOrRaise<Texture2D>(self).Compress(highQuality != 0);
}

// Unreadable inputs are logged once each and packed as missing; one rectangle per input either way.
ScriptingArrayPtr Texture2D_CUSTOM_PackTextures(ScriptingObjectPtr self, ScriptingArrayPtr textures, int padding, int maximumAtlasSize,
                                                unsigned char makeNoLongerReadable)
{
    const int count = BindingArrayLength(textures);
    std::vector<Texture2D*> inputs(static_cast<size_t>(count), nullptr);
    for (int i = 0; i < count; ++i)
    {
        Texture2D* texture = ResolveBindingObject<Texture2D>(mono_array_get(textures, ScriptingObjectPtr, i));
        if (texture != nullptr && !texture->IsReadable())
        {
            ErrorStringObject("Texture atlas needs textures to have Readable flag set!", texture);
            texture = nullptr;
        }
        inputs[size_t(i)] = texture;
    }
    CommonScriptingClasses* common = BindingCommonClasses();
    ScriptingArrayPtr rects = CreateBindingValueArray<Rectf>(common != nullptr ? common->rect : nullptr, count, nullptr);
    Texture2D* atlas = ResolveBindingObject<Texture2D>(self);
    if (atlas == nullptr)
    {
        inputs = std::vector<Texture2D*>();
        RaiseNullExceptionObject(self);
    }
    if (rects == nullptr)
        return nullptr;
    const bool packed = PackTextureAtlasSimple(atlas, maximumAtlasSize, count, inputs.data(), BindingArrayData<Rectf>(rects), padding, true,
                                               makeNoLongerReadable != 0);
    return packed ? rects : nullptr;
}

void Texture2D_CUSTOM_INTERNAL_CALL_ReadPixels(ScriptingObjectPtr self, const Rectf& source, int destX, int destY,
                                              unsigned char recalculateMipMaps)
{
    Texture2D& texture = ReadableTexture(self);
    const bool flipped = IsGfxDevice() && GetGfxDevice().GetInvertProjectionMatrix();
    texture.ReadPixels(0, int(source.x), int(source.y), int(source.width), int(source.height), destX, destY, flipped, recalculateMipMaps != 0);
}

ScriptingArrayPtr Texture2D_CUSTOM_EncodeToPNG(ScriptingObjectPtr self)
{
    ReadableTexture(self);
    Texture2D* texture = ResolveBindingObject<Texture2D>(self);
    if (texture == nullptr)
    {
        ErrorString("EncodeToPNG failed: texture is null");
        return nullptr;
    }
    dynamic_array<uint8_t> png;
    if (!texture->EncodeToPNG(png))
        return nullptr;
    CommonScriptingClasses* common = BindingCommonClasses();
    return CreateBindingValueArray<uint8_t>(common != nullptr ? common->byteClass : nullptr, int(png.size()), png.data());
}

// ---------------------------------------------------------------------------------------------------------
// Cubemap: a face is an image of the underlying 2D texture, passed on unchecked.

void Cubemap_CUSTOM_INTERNAL_CALL_SetPixel(ScriptingObjectPtr self, int face, int x, int y, const ColorRGBAf& color)
{
    ReadableTexture(self).SetPixel(face, x, y, color);
}

ColorRGBAf Cubemap_CUSTOM_GetPixel(ScriptingObjectPtr self, int face, int x, int y)
{
    return ReadableTexture(self).GetPixel(face, x, y);
}

ScriptingArrayPtr Cubemap_CUSTOM_GetPixels(ScriptingObjectPtr self, int face, int mipLevel)
{
    Texture2D& texture = ReadableTexture(self);
    const int size = MipLevelSize(texture.GetDataWidth(), mipLevel);
    CommonScriptingClasses* common = BindingCommonClasses();
    ScriptingArrayPtr array = CreateBindingValueArray<ColorRGBAf>(common != nullptr ? common->color : nullptr, size * size, nullptr);
    if (array != nullptr)
        texture.GetPixels(0, 0, size, size, mipLevel, BindingArrayData<ColorRGBAf>(array), face);
    return array;
}

void Cubemap_CUSTOM_SetPixels(ScriptingObjectPtr self, ScriptingArrayPtr colors, int face, int mipLevel)
{
    Texture2D& texture = ReadableTexture(self);
    const int size = MipLevelSize(texture.GetDataWidth(), mipLevel);
    texture.SetPixels(0, 0, size, size, BindingArrayLength(colors), BindingArrayData<ColorRGBAf>(colors), mipLevel, face);
}

void Cubemap_CUSTOM_Apply(ScriptingObjectPtr self, unsigned char updateMipmaps, unsigned char makeNoLongerReadable)
{
    Texture2D& texture = ReadableTexture(self);
    if (makeNoLongerReadable)
    {
        texture.SetIsReadable(false);
        texture.SetNoReload(true);
    }
    if (updateMipmaps)
        texture.UpdateImageData();
    else
        texture.UpdateImageDataDontTouchMipmap();
}

int Cubemap_Get_Custom_PropFormat(ScriptingObjectPtr self)
{
    return int(ResolveBindingObjectOrRaise<Cubemap>(self).GetTextureFormat());
}

void Cubemap_CUSTOM_Internal_Create(ScriptingObjectPtr wrapper, int size, int format, unsigned char mipmap)
{
    Cubemap* texture = NewResetObject<Cubemap>();
    if (!texture->InitTexture(size, size, TextureFormat(format), mipmap ? Texture2D::kInitMipMaps : 0, 6))
    {
        DestroySingleObject(texture);
        RaiseTextureCreationFailed();
    }
    ConnectCreatedTexture(wrapper, *texture);
}

void Cubemap_CUSTOM_SmoothEdges(ScriptingObjectPtr self, int smoothRegionWidthInPixels)
{
    ResolveBindingObjectOrRaise<Cubemap>(self).FixupEdges(smoothRegionWidthInPixels);
}

// ---------------------------------------------------------------------------------------------------------
// Texture3D: no readability rule.

int Texture3D_Get_Custom_PropDepth(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<Texture3D>(self).GetDepth();
}

ScriptingArrayPtr Texture3D_CUSTOM_GetPixels(ScriptingObjectPtr self, int mipLevel)
{
    Texture3D& texture = ResolveBindingObjectOrRaise<Texture3D>(self);
    const int count = MipLevelSize(texture.GetDataWidth(), mipLevel) * MipLevelSize(texture.GetDataHeight(), mipLevel) *
                      MipLevelSize(texture.GetDepth(), mipLevel);
    CommonScriptingClasses* common = BindingCommonClasses();
    ScriptingArrayPtr array = CreateBindingValueArray<ColorRGBAf>(common != nullptr ? common->color : nullptr, count, nullptr);
    if (array != nullptr)
        texture.GetPixels(BindingArrayData<ColorRGBAf>(array), mipLevel);
    return array;
}

void Texture3D_CUSTOM_SetPixels(ScriptingObjectPtr self, ScriptingArrayPtr colors, int mipLevel)
{
    const int count = BindingArrayLength(colors);
    ResolveBindingObjectOrRaise<Texture3D>(self).SetPixels(count, BindingArrayData<ColorRGBAf>(colors), mipLevel);
}

void Texture3D_CUSTOM_Apply(ScriptingObjectPtr self, unsigned char updateMipmaps)
{
    ResolveBindingObjectOrRaise<Texture3D>(self).UpdateImageData(updateMipmaps != 0);
}

int Texture3D_Get_Custom_PropFormat(ScriptingObjectPtr self)
{
    return int(ResolveBindingObjectOrRaise<Texture3D>(self).GetTextureFormat());
}

void Texture3D_CUSTOM_Internal_Create(ScriptingObjectPtr wrapper, int width, int height, int depth, int format, unsigned char mipmap)
{
    Texture3D* texture = NewResetObject<Texture3D>();
    if (!texture->InitTexture(width, height, depth, TextureFormat(format), mipmap != 0))
    {
        DestroySingleObject(texture);
        RaiseTextureCreationFailed();
    }
    ConnectCreatedTexture(wrapper, *texture);
}
