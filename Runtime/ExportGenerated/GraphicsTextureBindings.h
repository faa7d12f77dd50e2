#pragma once
// Textures (Texture, Texture2D, Cubemap, Texture3D): entries of the Graphics binding file, defined in
// GraphicsTextureBindings.cpp. The pixel members of 2D textures and cube maps need a readable texture.

#include <cstdint>

#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Scripting/ScriptingTypes.h"

int Texture_Get_Custom_PropMasterTextureLimit();
void Texture_Set_Custom_PropMasterTextureLimit(int value);
int Texture_Get_Custom_PropAnisotropicFiltering();
void Texture_Set_Custom_PropAnisotropicFiltering(int value);
void Texture_CUSTOM_SetGlobalAnisotropicFilteringLimits(int forcedMinimum, int globalMaximum);
int Texture_CUSTOM_Internal_GetWidth(ScriptingObjectPtr texture);
int Texture_CUSTOM_Internal_GetHeight(ScriptingObjectPtr texture);
int Texture_Get_Custom_PropFilterMode(ScriptingObjectPtr self);
void Texture_Set_Custom_PropFilterMode(ScriptingObjectPtr self, int value);
int Texture_Get_Custom_PropAnisoLevel(ScriptingObjectPtr self);
void Texture_Set_Custom_PropAnisoLevel(ScriptingObjectPtr self, int value);
int Texture_Get_Custom_PropWrapMode(ScriptingObjectPtr self);
void Texture_Set_Custom_PropWrapMode(ScriptingObjectPtr self, int value);
float Texture_Get_Custom_PropMipMapBias(ScriptingObjectPtr self);
void Texture_Set_Custom_PropMipMapBias(ScriptingObjectPtr self, float value);
void Texture_CUSTOM_Internal_GetTexelSize(ScriptingObjectPtr texture, Vector2f& value);
intptr_t Texture_CUSTOM_GetNativeTexturePtr(ScriptingObjectPtr self);
int Texture_CUSTOM_GetNativeTextureID(ScriptingObjectPtr self);
int Texture2D_Get_Custom_PropMipmapCount(ScriptingObjectPtr self);
void Texture2D_CUSTOM_Internal_Create(ScriptingObjectPtr wrapper, int width, int height, int format, unsigned char mipmap,
                                      unsigned char linear, intptr_t nativeTexture);
void Texture2D_CUSTOM_UpdateExternalTexture(ScriptingObjectPtr self, intptr_t nativeTexture);
int Texture2D_Get_Custom_PropFormat(ScriptingObjectPtr self);
void Texture2D_CUSTOM_INTERNAL_CALL_SetPixel(ScriptingObjectPtr self, int x, int y, const ColorRGBAf& color);
ColorRGBAf Texture2D_CUSTOM_GetPixel(ScriptingObjectPtr self, int x, int y);
ColorRGBAf Texture2D_CUSTOM_GetPixelBilinear(ScriptingObjectPtr self, float u, float v);
void Texture2D_CUSTOM_SetPixels(ScriptingObjectPtr self, int x, int y, int blockWidth, int blockHeight, ScriptingArrayPtr colors,
                                int mipLevel);
void Texture2D_CUSTOM_SetPixels32(ScriptingObjectPtr self, ScriptingArrayPtr colors, int mipLevel);
bool Texture2D_CUSTOM_LoadImage(ScriptingObjectPtr self, ScriptingArrayPtr data);
ScriptingArrayPtr Texture2D_CUSTOM_GetPixels(ScriptingObjectPtr self, int x, int y, int blockWidth, int blockHeight, int mipLevel);
ScriptingArrayPtr Texture2D_CUSTOM_GetPixels32(ScriptingObjectPtr self, int mipLevel);
void Texture2D_CUSTOM_Apply(ScriptingObjectPtr self, unsigned char updateMipmaps, unsigned char makeNoLongerReadable);
bool Texture2D_CUSTOM_Resize(ScriptingObjectPtr self, int width, int height, int format, unsigned char hasMipMap);
bool Texture2D_CUSTOM_Internal_ResizeWH(ScriptingObjectPtr self, int width, int height);
void Texture2D_CUSTOM_INTERNAL_CALL_Compress(ScriptingObjectPtr self, unsigned char highQuality);
ScriptingArrayPtr Texture2D_CUSTOM_PackTextures(ScriptingObjectPtr self, ScriptingArrayPtr textures, int padding, int maximumAtlasSize,
                                                unsigned char makeNoLongerReadable);
void Texture2D_CUSTOM_INTERNAL_CALL_ReadPixels(ScriptingObjectPtr self, const Rectf& source, int destX, int destY,
                                              unsigned char recalculateMipMaps);
ScriptingArrayPtr Texture2D_CUSTOM_EncodeToPNG(ScriptingObjectPtr self);
void Cubemap_CUSTOM_INTERNAL_CALL_SetPixel(ScriptingObjectPtr self, int face, int x, int y, const ColorRGBAf& color);
ColorRGBAf Cubemap_CUSTOM_GetPixel(ScriptingObjectPtr self, int face, int x, int y);
ScriptingArrayPtr Cubemap_CUSTOM_GetPixels(ScriptingObjectPtr self, int face, int mipLevel);
void Cubemap_CUSTOM_SetPixels(ScriptingObjectPtr self, ScriptingArrayPtr colors, int face, int mipLevel);
void Cubemap_CUSTOM_Apply(ScriptingObjectPtr self, unsigned char updateMipmaps, unsigned char makeNoLongerReadable);
int Cubemap_Get_Custom_PropFormat(ScriptingObjectPtr self);
void Cubemap_CUSTOM_Internal_Create(ScriptingObjectPtr wrapper, int size, int format, unsigned char mipmap);
void Cubemap_CUSTOM_SmoothEdges(ScriptingObjectPtr self, int smoothRegionWidthInPixels);
int Texture3D_Get_Custom_PropDepth(ScriptingObjectPtr self);
ScriptingArrayPtr Texture3D_CUSTOM_GetPixels(ScriptingObjectPtr self, int mipLevel);
void Texture3D_CUSTOM_SetPixels(ScriptingObjectPtr self, ScriptingArrayPtr colors, int mipLevel);
void Texture3D_CUSTOM_Apply(ScriptingObjectPtr self, unsigned char updateMipmaps);
int Texture3D_Get_Custom_PropFormat(ScriptingObjectPtr self);
void Texture3D_CUSTOM_Internal_Create(ScriptingObjectPtr wrapper, int width, int height, int depth, int format, unsigned char mipmap);
