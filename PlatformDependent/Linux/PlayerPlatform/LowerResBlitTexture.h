#pragma once
// The texture through which the blit material samples the off-screen frame of the downscaled full
// screen: it wraps an OpenGL texture made by the screen manager, maps its own texture ID to that name so
// that the material system binds it, and owns no pixels (nothing to extract, upload or unload). It is
// an object of the object model (it answers as a Texture) made from code, never stored. Main thread.

#include "Runtime/Textures/Texture.h"

class LowerResBlitTexture : public Texture
{
public:
    typedef Texture Super;

    LowerResBlitTexture(MemLabelId label, ObjectCreationMode mode);
    ~LowerResBlitTexture() override;

    bool MainThreadCleanup() override;

    // A registered, hidden instance (hide flags 13).
    static LowerResBlitTexture* CreateHidden();

    // Maps this texture's ID to the OpenGL texture name (0: none) and takes width x height as its size.
    void Create(unsigned int glTextureName, int width, int height);

    TextureDimension GetDimension() const override { return kTexDim2D; }
    bool ExtractImage(ImageReference*, int) const override { return false; }
    int GetDataWidth() const override { return m_Width; }
    int GetDataHeight() const override { return m_Height; }
    bool HasMipMap() const override { return false; }
    int CountMipmaps() const override { return 1; }
    int GetRuntimeMemorySize() const override { return 0; }
    void ApplySettings() override {}
    void UnloadFromGfxDevice(bool) override {}
    void UploadToGfxDevice() override {}

private:
    int m_Width = 0;
    int m_Height = 0;
};
