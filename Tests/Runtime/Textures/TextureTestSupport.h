#pragma once
// Shared set-up of the texture tests: every class registered once per process the way the start-up does
// it (the texture classes handed to the registry first), a recording device that also keeps the
// arguments of every upload and parameter call, log capture, and a byte builder for stored layouts
// written without the engine's own writer.

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "External/tintcraft/Library/TexEnv.h"
#include "Runtime/Textures/Texture2D.h"
#include "Tests/Support/Engine/Bytes.h"
#include "Tests/Support/Engine/ObjectBytes.h"
#include "Tests/Support/RecordingGfxDevice/RecordingGfxDevice.h"
#include "Tests/Support/Engine/LogCapture.h"

struct UploadCall
{
    TextureID texture = 0;
    int dimension = 0;
    std::vector<uint8_t> data;
    int width = 0;
    int height = 0;
    uint32_t format = 0;
    int mipCount = 0;
    uint32_t uploadFlags = 0;
    int skipMipLevels = 0;
    int usageMode = 0;
    int colorSpace = 0;
    int faceDataSize = 0; // cube uploads
    int depth = 1;        // volume uploads
};

struct TextureParamsCall
{
    TextureID texture;
    int dimension;
    int filter;
    int wrap;
    int aniso;
    bool hasMipMap;
    int colorSpace;
};

// One render surface the device was asked for.
struct SurfaceCall
{
    bool depth = false;
    TextureID texture = 0;
    int width = 0, height = 0, samples = 0, volumeDepth = 0;
    int dimension = 0;
    int format = 0; // RenderTextureFormat, or DepthBufferFormat for depth surfaces
    uint32_t flags = 0;
    RenderSurfaceHandle handle;
};

class TextureTestDevice : public RecordingGfxDevice
{
public:
    // Render surfaces: every request gets a fresh handle (unless refused), the active targets are kept.
    RenderSurfaceHandle CreateRenderColorSurface(TextureID texture, int width, int height, int samples, int depth,
                                                 TextureDimension dim, RenderTextureFormat format,
                                                 uint32_t flags) override;
    RenderSurfaceHandle CreateRenderDepthSurface(TextureID texture, int width, int height, int samples,
                                                 TextureDimension dim, DepthBufferFormat format,
                                                 uint32_t flags) override;
    void DestroyRenderSurface(RenderSurfaceHandle& rs) override;
    void SetRenderTargets(int count, RenderSurfaceHandle* colors, RenderSurfaceHandle depth, CubemapFace face) override;
    void SetRenderTargets(int count, RenderSurfaceHandle* colors, RenderSurfaceHandle depth, CubemapFace face,
                          uint32_t flags) override;
    RenderSurfaceHandle GetActiveRenderColorSurface(int) override { return m_ActiveColor; }
    RenderSurfaceHandle GetActiveRenderDepthSurface() override { return m_ActiveDepth; }
    void GrabIntoRenderTexture(RenderSurfaceHandle rs, RenderSurfaceHandle rd, int x, int y, int width,
                               int height) override;
    void DiscardContents(RenderSurfaceHandle& rs) override;


    void UploadTexture2D(TextureID texture, TextureDimension dimension, uint8_t* data, int size, int width, int height,
                         uint32_t format, int mipCount, uint32_t flags, int skip, TextureUsageMode usage,
                         TextureColorSpace colorSpace) override;
    void UploadTextureCube(TextureID texture, uint8_t* data, int size, int faceDataSize, int width, uint32_t format,
                           int mipCount, uint32_t flags, TextureColorSpace colorSpace) override;
    void SetTextureParams(TextureID texture, TextureDimension dimension, TextureFilterMode filter, TextureWrapMode wrap,
                          int aniso, bool hasMipMap, TextureColorSpace colorSpace) override;
    void UploadTexture3D(TextureID texture, uint8_t* data, int size, int width, int height, int depth, uint32_t format,
                         int mipCount, uint32_t flags) override;
    void DeleteTexture(TextureID texture) override;

    std::vector<UploadCall> uploads;       // 2D and cube
    std::vector<UploadCall> volumeUploads; // 3D
    std::vector<TextureParamsCall> params;
    std::vector<TextureID> deleted;
    std::vector<SurfaceCall> surfaces;           // created, in order
    std::vector<uintptr_t> destroyedSurfaces;
    std::vector<uintptr_t> discardedSurfaces;
    std::vector<uint32_t> targetFlags;           // flags of each SetRenderTargets
    std::vector<std::array<int, 4>> grabs;       // x, y, width, height of each GrabIntoRenderTexture
    bool refuseColorSurfaces = false;
    bool refuseDepthSurfaces = false;
    void Clear();

private:
    uintptr_t m_NextSurface = 0;
    RenderSurfaceHandle m_ActiveColor;
    RenderSurfaceHandle m_ActiveDepth;
};

// Capabilities of a device that renders to textures of every format the OpenGL device maps, with the
// given largest render-texture side.
void EnableRenderTextures(int maxRenderTextureSize = 4096);

// Installs a fresh TextureTestDevice for its lifetime, with the capabilities a test chooses.
class DeviceScope
{
public:
    explicit DeviceScope(int npotSupport = 2);
    ~DeviceScope();
    TextureTestDevice& device() { return *m_Device; }

private:
    TextureTestDevice* m_Device;
};

// Texture environments reach texture objects directly, as the shaders library connects them, for the
// scope's lifetime.
class TexEnvTexturesScope : public Tintcraft::ITexEnvTextures
{
public:
    TexEnvTexturesScope();
    ~TexEnvTexturesScope() override;
    bool GetInfo(const Texture& texture, Tintcraft::TexEnvTextureInfo& out) override;
    void AddUser(Texture& texture, TexEnvLink* user) override { texture.AddTexEnvUser(user); }
    void RemoveUser(Texture& texture, TexEnvLink* user, uint32_t index) override { texture.RemoveTexEnvUser(user, index); }
    TextureID GetDefaultTexture(TextureDimension) override { return 0; }

private:
    Tintcraft::ITexEnvTextures* m_Saved;
};

// Destroys the objects it tracks at the end of a test.
class TextureScope
{
public:
    ~TextureScope();
    template <class T> T* Make()
    {
        T* object = CreateObjectFromCode<T>();
        m_Objects.push_back(object->GetInstanceID());
        return object;
    }
    void Track(Object* object) { m_Objects.push_back(object->GetInstanceID()); }

private:
    std::vector<int> m_Objects;
};

// The stored 2D texture fields of the usual layout, as a test describes them.
struct StoredTexture2D
{
    std::string name = "t";
    int32_t width = 2;
    int32_t height = 2;
    int32_t completeImageSize = 16;
    int32_t format = 4;
    bool mipMap = false;
    bool readable = true;
    int32_t imageCount = 1;
    int32_t dimension = 2;
    int32_t filter = 1, aniso = 1, wrap = 0;
    float mipBias = 0.0F;
    int32_t usage = 0, colorSpace = 0;
    int32_t byteCount = 16;
    std::vector<uint8_t> imageData = std::vector<uint8_t>(16, 0);
};
Bytes WriteStoredTexture2D(const StoredTexture2D& t, bool bigEndian);

// Reads through the safe reader, the stored layout being the one `layoutSource`'s class writes; false
// when the reader left its range.
bool SafeReadObject(Object& object, Object& layoutSource, const std::vector<uint8_t>& bytes, bool swap);
