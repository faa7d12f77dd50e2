#pragma once
// Texture uploads and read-back of the OpenGL device. Pixel data comes in engine TextureFormat layout
// (mip levels one after another, largest first); formats the device cannot take unchanged are
// decompressed or converted, top mip levels are left out for the master texture limit and when a
// texture does not fit the size limit or the video-memory allowance. Every upload binds the texture on
// unit 0 first. Uploaded bytes are registered as external graphics memory under the GL name.
// Runs on the thread that owns the context; source data is borrowed for the call.

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Images/TextureFormat.h"

class ImageReference;

// The GL name of a texture ID, 0 when it has none.
unsigned int TextureIdMapGL_Query(TextureID textureID);
// The GL name of a texture ID, made and recorded when it has none.
unsigned int TextureIdMapGL_QueryOrCreate(TextureID textureID);

// dataSize bounds the levels read from data; masterTextureLimit is the number of top levels to leave out.
void UploadTexture2DGL(TextureID textureID, TextureDimension dimension, const uint8_t* data, int dataSize, int width, int height,
                       TextureFormat format, int mipCount, uint32_t uploadFlags, int masterTextureLimit, TextureUsageMode usageMode,
                       TextureColorSpace colorSpace);
// Face f starts at data + f * faceDataSize.
void UploadTextureCubeGL(TextureID textureID, const uint8_t* data, int dataSize, int faceDataSize, int faceSize, TextureFormat format,
                         int mipCount, TextureColorSpace colorSpace);
void UploadTexture3DGL(TextureID textureID, const uint8_t* data, int dataSize, int width, int height, int depth, TextureFormat format,
                       int mipCount);
// Replaces a rectangle of one level of a texture that has a GL name; nothing otherwise.
void UploadTextureSubData2DGL(TextureID textureID, const uint8_t* data, int dataSize, int mipLevel, int x, int y, int width, int height,
                              TextureFormat format, TextureColorSpace colorSpace);
// Reads a rectangle of the current read buffer into image at (destX, destY); false (nothing written)
// for image formats other than Alpha 8, RGB 24 and ARGB 32.
bool ReadbackTextureGL(ImageReference& image, int left, int bottom, int width, int height, int destX, int destY);

struct MipLevelSelection
{
    int firstLevel = 0;
    int lastLevel = 0;
    int uploadWidth = 0;
    int uploadHeight = 0;
    int uploadBytes = 0;
};
// Chooses the levels to upload: skips levelsToSkip top levels (fewer for compressed data so the top
// stays 4 pixels or more), then halves the upload while it exceeds maxTextureSize or the memory
// allowance. data, width and height move to the first uploaded level. True when the size had to be
// reduced for the limits.
bool SkipLevelsForMasterTextureLimit(int levelsToSkip, TextureFormat format, TextureFormat uploadFormat, int mipCount, bool compressed,
                                     const uint8_t*& data, int& width, int& height, MipLevelSelection& out);
