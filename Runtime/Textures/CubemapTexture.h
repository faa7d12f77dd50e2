#pragma once
// Cubemap: a cube-map texture of six square power-of-two faces, stored one after another in the
// Texture2D pixel data in the order +X, -X, +Y, -Y, +Z, -Z (face i at byte i × complete image size),
// each with its own mip chain, and uploaded as one device cube texture. It also keeps references to the
// 2D textures its faces were made from (stored and remapped only) and can smooth the texels along the
// twelve cube edges so that filtering shows no seams. Main thread only.

#include <vector>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Textures/Texture2D.h"

class Cubemap : public Texture2D
{
    NERIN_DECLARE_OBJECT(Cubemap, Texture2D)
    DECLARE_OBJECT_SERIALIZE(Cubemap)
public:
    Cubemap(MemLabelId label, ObjectCreationMode mode);
    ~Cubemap() override;

    TextureDimension GetDimension() const override { return kTexDimCUBE; }
    // Uploads the six faces; refuses (logged) data that is not six square faces of the device size.
    void UploadTexture(bool reupload) override;
    void RebuildMipMap() override;
    // Square power-of-two faces only; always six images (the image count and native handle are ignored).
    using Texture2D::InitTexture;
    bool InitTexture(int width, int height, TextureFormat format, int options, int imageCount,
                     intptr_t nativeTexture) override;

    // Entry face of the source-texture list; faces outside it read as null and are not stored.
    void SetSourceTexture(CubemapFace face, PPtr<Texture2D> texture);
    PPtr<Texture2D> GetSourceTexture(CubemapFace face) const;

    // Blends the texels along the cube edges of every mip level, fixupWidth texels inward.
    void FixupEdges(int fixupWidth);

private:
    std::vector<PPtr<Texture2D>> m_SourceTextures;
};

// One face of float texels for the edge smoothing: rows of width × channels floats.
struct CImageSurface
{
    int width = 0;
    int height = 0;
    int channels = 0;
    float* data = nullptr;
};

// Edge fix-up types.
enum CubeEdgeFixup
{
    kCubeEdgeFixupNone = 0,
    kCubeEdgeFixupPullLinear = 1,
    kCubeEdgeFixupPullHermite = 2,
    kCubeEdgeFixupAverageLinear = 3,
    kCubeEdgeFixupAverageHermite = 4
};

// Smooths six square faces of the same size and channel count in place.
void FixupCubeEdges(CImageSurface faces[6], int fixupType, int fixupWidth);

void RegisterClass_Cubemap();
