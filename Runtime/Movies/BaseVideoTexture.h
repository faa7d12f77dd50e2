#pragma once
// BaseVideoTexture: the base of textures whose picture is a moving video frame. It owns a CPU buffer of
// 32-bit ARGB pixels (bottom row first, one spare column and row beyond the picture where the device
// texture has room, so that bilinear filtering at the edge repeats the last texel), converts decoded
// frames into it with integer tables, and uploads the buffer as one sub-image per new frame. Every live
// video texture is in one list, through which the player updates them once per rendered frame, pauses
// them when a level loads and stops them when it quits.
//
// Conversions never write outside the picture: odd widths and heights leave the spare column and row to
// the upload, which copies the last column and row into them. Without a buffer (an unreadable texture,
// a failed allocation, a movie without video) conversions and uploads do nothing. Main thread only,
// except that a texture may be constructed on the loading thread (the list is locked).

#include <cstdint>

#include "Runtime/Images/TextureFormat.h"
#include "Runtime/Textures/Texture.h"

// One decoded planar 4:2:0 frame handed to the converter. Strides may be negative (bottom-up planes).
struct YuvFrame
{
    const uint8_t* y = nullptr;
    const uint8_t* u = nullptr; // Cb
    const uint8_t* v = nullptr; // Cr
    int width = 0;              // of the picture region to convert
    int height = 0;
    int yStride = 0;
    int uvStride = 0;
    int offsetX = 0; // of the picture region in the planes
    int offsetY = 0;
    int uvStep = 1; // chroma samples advanced per two luma columns
};

// Not a registered class of its own: derived classes declare themselves with it as their base.
class BaseVideoTexture : public Texture
{
public:
    typedef Texture Super;

    BaseVideoTexture(MemLabelId label, ObjectCreationMode mode);
    ~BaseVideoTexture() override;
    bool MainThreadCleanup() override;

    int GetRuntimeMemorySize() const override { return m_TextureWidth * m_TextureHeight * 4; }
    TextureDimension GetDimension() const override { return kTexDim2D; }
    // False without a buffer; otherwise copies the picture (bottom row first) into the destination.
    bool ExtractImage(ImageReference* destination, int imageIndex = 0) const override;
    int GetDataWidth() const override { return m_VideoWidth; }
    int GetDataHeight() const override { return m_VideoHeight; }
    bool HasMipMap() const override { return false; }
    int CountMipmaps() const override { return 1; }
    void UnloadFromGfxDevice(bool forceUnloadAll) override {}
    void UploadToGfxDevice() override {}

    // Decodes and shows the next frame when one is due; called while playing.
    virtual void Update() = 0;
    virtual void Play() { m_IsPlaying = true; }
    virtual void Pause() { m_IsPlaying = false; }
    virtual void Stop() { m_IsPlaying = false; }
    virtual bool IsPlaying() const { return m_IsPlaying; }
    virtual int GetVideoRotationAngle() const { return 0; }
    virtual bool IsVideoVerticallyMirrored() const { return false; }
    virtual TextureFormat GetBufferTextureFormat() const { return kTexFormatARGB32; }
    // Whether the readable flag may take the value; only true is accepted here.
    virtual bool CanSetReadable(bool readable) const { return readable; }

    // Sizes the buffer and device texture for a video of w × h (0 for no video) and uploads opaque
    // black; sets the UV scale to the picture's share of the device texture.
    void InitVideoMemory(int width, int height);
    // Fills the spare column and row and uploads the buffer.
    void UploadTextureData();
    // Frees the CPU buffer.
    void ReleaseVideoMemory();
    // Converts a planar frame into the buffer (alpha left as it is).
    void YuvToRgb(const YuvFrame& frame);
    // Converts a packed Y'0 Cb Y'1 Cr picture with rows m_PaddedWidth × 2 bytes apart (alpha 255).
    void YUYVToRGBA(const uint8_t* source);
    void SetReadable(bool readable);

    bool IsReadable() const { return m_IsReadable; }
    bool DidUpdateThisFrame() const { return m_DidUpdateThisFrame; }
    // Pixels of the buffer, m_PaddedWidth per row; null without one.
    const uint32_t* GetImageBuffer() const { return m_ImageBuffer; }
    int GetTextureWidth() const { return m_TextureWidth; }
    int GetTextureHeight() const { return m_TextureHeight; }
    int GetPaddedWidth() const { return m_PaddedWidth; }
    int GetPaddedHeight() const { return m_PaddedHeight; }

    // Every listed texture: Stop, then its device texture is unloaded and uploaded again (quit).
    static void StopVideoTextures();
    // Pause on every listed texture (a level is loaded).
    static void PauseVideoTextures();
    // Clears every texture's updated flag and updates those playing; once per rendered frame.
    static void UpdateVideoTextures();

protected:
    uint32_t* m_ImageBuffer;
    int m_VideoWidth;
    int m_VideoHeight;
    int m_TextureWidth;
    int m_TextureHeight;
    int m_PaddedWidth;
    int m_PaddedHeight;
    bool m_IsPlaying;
    bool m_DidUpdateThisFrame;
    bool m_IsReadable;

private:
    void DeleteDeviceTexture();
};
