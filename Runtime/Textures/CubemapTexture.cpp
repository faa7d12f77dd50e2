#include "Runtime/Textures/CubemapTexture.h"

#include <algorithm>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Images/Image.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
const int kCubeFaceCount = 6;

bool IsPowerOfTwoOrZero(int value)
{
    return value >= 0 && (value & (value - 1)) == 0;
}

// Edges of a face: 0 left column (x = 0), 1 right column (x = N-1), 2 top row (y = 0), 3 bottom row
// (y = N-1). For each face and edge, the neighbouring face and edge.
const int sg_CubeNgh[6][4][2] = {
    {{4, 1}, {5, 0}, {2, 1}, {3, 1}}, {{5, 1}, {4, 0}, {2, 0}, {3, 0}}, {{1, 2}, {0, 2}, {5, 2}, {4, 2}},
    {{1, 3}, {0, 3}, {4, 3}, {5, 3}}, {{1, 1}, {0, 0}, {2, 3}, {3, 2}}, {{0, 1}, {1, 0}, {2, 2}, {3, 3}},
};

// The cube corner (0..7) of each face's texels (0, 0), (N-1, 0), (0, N-1), (N-1, N-1).
const int sg_CubeCornerList[6][4] = {
    {7, 6, 5, 4}, {2, 3, 0, 1}, {2, 6, 3, 7}, {1, 5, 0, 4}, {3, 7, 1, 5}, {6, 2, 4, 0},
};

// The twelve cube edges, each named once by (face, edge), in processing order.
const int sg_CubeEdgeList[12][2] = {
    {0, 0}, {0, 1}, {0, 2}, {0, 3}, {1, 0}, {1, 1}, {1, 2}, {1, 3}, {4, 2}, {4, 3}, {5, 2}, {5, 3},
};

struct EdgeWalk
{
    int x, y;             // first texel
    int alongX, alongY;   // step along the edge
    int inwardX, inwardY; // step into the face
};

EdgeWalk WalkEdge(int edge, int n, bool backwards)
{
    const int last = n - 1;
    switch (edge)
    {
    case 0:
        return backwards ? EdgeWalk{0, last, 0, -1, 1, 0} : EdgeWalk{0, 0, 0, 1, 1, 0};
    case 1:
        return backwards ? EdgeWalk{last, last, 0, -1, -1, 0} : EdgeWalk{last, 0, 0, 1, -1, 0};
    case 2:
        return backwards ? EdgeWalk{last, 0, -1, 0, 0, 1} : EdgeWalk{0, 0, 1, 0, 0, 1};
    default:
        return backwards ? EdgeWalk{last, last, -1, 0, 0, -1} : EdgeWalk{0, last, 1, 0, 0, -1};
    }
}

float* Texel(const CImageSurface& face, int x, int y)
{
    return face.data + (size_t(y) * face.width + x) * face.channels;
}
} // namespace

void FixupCubeEdges(CImageSurface faces[6], int fixupType, int fixupWidth)
{
    if (fixupType == kCubeEdgeFixupNone || fixupWidth == 0)
        return;
    const int n = faces[0].width;
    const int channels = faces[0].channels;
    if (n <= 0)
        return;

    if (n == 1)
    {
        for (int c = 0; c < channels; ++c)
        {
            float sum = 0.0F;
            for (int f = 0; f < kCubeFaceCount; ++f)
                sum += faces[f].data[c];
            const float average = sum / 6.0F;
            for (int f = 0; f < kCubeFaceCount; ++f)
                faces[f].data[c] = average;
        }
        return;
    }

    // Corners: each cube corner gathers one texel from each of three faces.
    float* corners[8][3] = {};
    int cornerCounts[8] = {};
    for (int f = 0; f < kCubeFaceCount; ++f)
    {
        const int positions[4][2] = {{0, 0}, {n - 1, 0}, {0, n - 1}, {n - 1, n - 1}};
        for (int k = 0; k < 4; ++k)
        {
            const int corner = sg_CubeCornerList[f][k];
            corners[corner][cornerCounts[corner]++] = Texel(faces[f], positions[k][0], positions[k][1]);
        }
    }
    for (int corner = 0; corner < 8; ++corner)
    {
        for (int c = 0; c < channels; ++c)
        {
            const float average =
                (0.0F + corners[corner][0][c] + corners[corner][1][c] + corners[corner][2][c]) * 0.33333334F;
            for (int k = 0; k < 3; ++k)
                corners[corner][k][c] = average;
        }
    }

    if (n <= 2)
        return;
    const int inwardCount = std::min(n / 2, fixupWidth);
    for (const auto& entry : sg_CubeEdgeList)
    {
        const int faceA = entry[0], edgeA = entry[1];
        const int faceB = sg_CubeNgh[faceA][edgeA][0], edgeB = sg_CubeNgh[faceA][edgeA][1];
        const EdgeWalk a = WalkEdge(edgeA, n, false);
        const EdgeWalk b = WalkEdge(edgeB, n, edgeB == edgeA || edgeA + edgeB == 3);
        for (int i = 1; i <= n - 2; ++i)
        {
            const int ax = a.x + a.alongX * i, ay = a.y + a.alongY * i;
            const int bx = b.x + b.alongX * i, by = b.y + b.alongY * i;
            float* p = Texel(faces[faceA], ax, ay);
            float* q = Texel(faces[faceB], bx, by);
            for (int c = 0; c < channels; ++c)
            {
                const float p0 = p[c], q0 = q[c];
                const float m = (p0 + q0) * 0.5F;
                p[c] = m;
                q[c] = m;
                for (int k = 1; k < inwardCount; ++k)
                {
                    const float x = float(inwardCount - k) / float(inwardCount);
                    const float h = (3.0F - 2.0F * x) * x * x;
                    float& pk = Texel(faces[faceA], ax + a.inwardX * k, ay + a.inwardY * k)[c];
                    float& qk = Texel(faces[faceB], bx + b.inwardX * k, by + b.inwardY * k)[c];
                    switch (fixupType)
                    {
                    case kCubeEdgeFixupPullLinear:
                        pk -= x * (p0 - m);
                        qk -= x * (q0 - m);
                        break;
                    case kCubeEdgeFixupPullHermite:
                        pk -= h * (p0 - m);
                        qk -= h * (q0 - m);
                        break;
                    case kCubeEdgeFixupAverageLinear:
                        pk -= x * (pk - m);
                        qk -= x * (qk - m);
                        break;
                    case kCubeEdgeFixupAverageHermite:
                        pk -= h * (pk - m);
                        qk -= h * (qk - m);
                        break;
                    default:
                        break;
                    }
                }
            }
        }
    }
}

Cubemap::Cubemap(MemLabelId label, ObjectCreationMode mode) : Texture2D(label, mode), m_SourceTextures(kCubeFaceCount)
{
}

Cubemap::~Cubemap() {}

bool Cubemap::InitTexture(int width, int height, TextureFormat format, int options, int imageCount,
                          intptr_t nativeTexture)
{
    if (!IsPowerOfTwoOrZero(width) || !IsPowerOfTwoOrZero(height))
    {
        ErrorStringObject("Texture has non-power of two size", this);
        return false;
    }
    if (width != height)
    {
        ErrorStringObject("Cubemap faces must be square", this);
        return false;
    }
    return Texture2D::InitTexture(width, width, format, options, kCubeFaceCount, 0);
}

void Cubemap::SetSourceTexture(CubemapFace face, PPtr<Texture2D> texture)
{
    if (face >= 0 && size_t(face) < m_SourceTextures.size())
        m_SourceTextures[face] = texture;
}

PPtr<Texture2D> Cubemap::GetSourceTexture(CubemapFace face) const
{
    if (face >= 0 && size_t(face) < m_SourceTextures.size())
        return m_SourceTextures[face];
    return PPtr<Texture2D>();
}

void Cubemap::RebuildMipMap()
{
    if (m_PixelData == nullptr || !m_MipMap)
        return;
    if (IsAnyCompressedTextureFormat(m_TextureFormat))
    {
        ErrorStringObject("Rebuilding mipmaps of compressed textures is not supported", this);
        return;
    }
    if (m_ImageCount != kCubeFaceCount)
    {
        ErrorStringObject("Cubemap must have 6 faces", this);
        return;
    }
    for (int f = 0; f < kCubeFaceCount; ++f)
        CreateMipMap(m_PixelData + size_t(f) * m_CompleteImageSize, m_Width, m_Width, 1, m_TextureFormat);
}

void Cubemap::UploadTexture(bool reupload)
{
    if (!gGraphicsCaps.hasCubeTextures)
        return;
    // Emptied after its damaged data was reported: nothing to upload and nothing more to say.
    if (m_Width == 0 && m_ImageCount == 0)
        return;
    if (m_PixelData == nullptr)
    {
        ErrorStringObject("No Texture memory available to upload", this);
        return;
    }
    if (GetGLWidth() != GetGLHeight() || m_ImageCount != kCubeFaceCount)
    {
        ErrorStringObject("GetGLWidth() != GetGLHeight() || m_ImageCount != 6", this);
        return;
    }
    // The device reads each face as a square of the device size: stored faces of another size (damaged
    // or hand-made data) would be read past their end.
    if (m_Width != m_GLWidth || m_Height != m_GLHeight)
    {
        ErrorStringObject("Cubemap faces must be square and a power of two in size", this);
        return;
    }
    if (m_Width == 0)
        return;
    GfxDevice* device = GetGfxDeviceIfAny();
    if (device == nullptr)
        return;
    const uint32_t uploadFlags = (reupload || !m_Uploaded) ? 1u : 0u;
    device->UploadTextureCube(EnsureTextureID(), m_PixelData, kCubeFaceCount * m_CompleteImageSize, m_CompleteImageSize,
                              m_GLWidth, m_TextureFormat, CountMipmaps(), uploadFlags, GetActiveTextureColorSpace());
    m_TextureSettings.m_WrapMode = kTexWrapClamp;
    ApplySettings();
    m_Uploaded = true;
    if (!m_IsReadable)
    {
        NERIN_FREE(GetMemoryLabel() == kMemTextureCache ? kMemTextureCache : kMemTexture, m_PixelData);
        m_PixelData = nullptr;
        m_CompleteImageSize = 0;
    }
}

void Cubemap::FixupEdges(int fixupWidth)
{
    if (m_PixelData == nullptr || !m_MipMap)
        return;
    const int n = m_Width;
    CImageSurface faces[kCubeFaceCount];
    float* buffers[kCubeFaceCount] = {};
    for (int f = 0; f < kCubeFaceCount; ++f)
        buffers[f] = static_cast<float*>(NERIN_MALLOC_ALIGNED(kMemDefault, sizeof(float) * size_t(n) * n * 4, 16));

    const int levels = CountDataMipmaps();
    for (int level = 0; level < levels; ++level)
    {
        const int size = std::max(n >> level, 1);
        ImageReference images[kCubeFaceCount];
        bool ok = true;
        for (int f = 0; f < kCubeFaceCount && ok; ++f)
            ok = GetWriteImageReference(&images[f], f, level);
        if (!ok)
        {
            ErrorStringObject("Can't draw into cubemap", this);
            break;
        }
        for (int f = 0; f < kCubeFaceCount; ++f)
        {
            faces[f] = CImageSurface{size, size, 4, buffers[f]};
            for (int y = 0; y < size; ++y)
                for (int x = 0; x < size; ++x)
                {
                    const ColorRGBA32 c =
                        GetImagePixel(images[f].GetImageData(), size, size, m_TextureFormat, kTexWrapClamp, x, y);
                    float* t = Texel(faces[f], x, y);
                    t[0] = c.r / 255.0F;
                    t[1] = c.g / 255.0F;
                    t[2] = c.b / 255.0F;
                    t[3] = c.a / 255.0F;
                }
        }
        FixupCubeEdges(faces, kCubeEdgeFixupAverageHermite, fixupWidth);
        for (int f = 0; f < kCubeFaceCount; ++f)
            for (int y = 0; y < size; ++y)
                for (int x = 0; x < size; ++x)
                {
                    const float* t = Texel(faces[f], x, y);
                    SetImagePixel(images[f], x, y, kTexWrapClamp, ColorRGBAf(t[0], t[1], t[2], t[3]));
                }
    }
    for (float* buffer : buffers)
        NERIN_FREE(kMemDefault, buffer);
}

template <class TransferFunction> void Cubemap::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_SourceTextures, "m_SourceTextures");
    transfer.Align();
}

NERIN_IMPLEMENT_CLASS(Cubemap, nullptr, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(Cubemap)
INSTANTIATE_TEMPLATE_TRANSFER(Cubemap)
