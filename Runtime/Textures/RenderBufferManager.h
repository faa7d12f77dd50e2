#pragma once
// RenderBufferManager: the pool of temporary render textures (shadow maps, image-effect buffers, grab
// passes, scripts' temporary targets). A request is served by the earliest given-back texture that
// matches it exactly (size, formats, dimension, sRGB, anti-aliasing, pool depth flag); otherwise a new
// texture "TempBuffer <n>" is made. Given-back textures that stay unused for more than 15 collections
// (one per frame) are destroyed. The pool names its textures by instance ID, so a texture destroyed
// elsewhere simply no longer resolves and is skipped. Textures come back not necessarily created; they
// create their surfaces on first use. One instance per process; main thread only.

#include <cstdint>
#include <list>
#include <set>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Utilities/MemoryPool.h"

class RenderTexture;

// How a requested texture reads and writes colour: default (sRGB in linear colour space), linear, sRGB.
enum RenderTextureReadWrite
{
    kRTReadWriteDefault = 0,
    kRTReadWriteLinear = 1,
    kRTReadWriteSRGB = 2
};

class RenderBufferManager
{
public:
    // Creation flags of GetTempBuffer.
    enum
    {
        kRBCubemap = 1,             // dimension cube instead of 2D
        kRBCreatedFromScript = 2,   // on reuse: marked as a script's texture, contents discarded
        kRBSampleOnlyDepth = 4      // the texture's pool depth flag; takes part in matching
    };

    // Frames a given-back texture survives unused.
    static const int kMaxUnusedFrames = 15;

    RenderBufferManager();
    ~RenderBufferManager();

    static void InitRenderBufferManager();
    static void CleanupRenderBufferManager();

    // A texture of the pool, or null for an invalid request (a cube map that is not square and a power
    // of two or smaller than 1, anti-aliasing other than 1, 2, 4 or 8, -1 sizes without a current
    // camera). A width or height of -1 means the current camera's pixel rectangle. Format 7 is the
    // device's default format and 9 its default HDR format.
    RenderTexture* GetTempBuffer(int width, int height, DepthBufferFormat depthFormat, RenderTextureFormat colorFormat,
                                 uint32_t flags, RenderTextureReadWrite readWrite, int antiAliasing);
    // Gives a texture back; null does nothing, a texture the pool did not hand out (or gave back
    // already) is reported and left alone.
    void ReleaseTempBuffer(RenderTexture* texture);
    // Once per frame: destroys given-back textures unused for more than 15 collections.
    void GarbageCollect();
    // Destroys every texture of the pool, taken or free; the counters stay.
    void Cleanup();

    int GetTakenCount() const { return int(m_TakenTextures.size()); }
    int GetFreeCount() const { return int(m_FreeTextures.size()); }
    int GetCurrentFrame() const { return m_CurrentFrame; }

private:
    struct FreeEntry
    {
        int frame;
        PPtr<RenderTexture> texture;
    };
    typedef std::list<FreeEntry, memory_pool<FreeEntry>> FreeTextures;
    typedef std::set<PPtr<RenderTexture>, std::less<PPtr<RenderTexture>>, memory_pool<PPtr<RenderTexture>>> TakenTextures;

    FreeTextures m_FreeTextures;
    TakenTextures m_TakenTextures;
    int m_TempBufferCounter;
    int m_CurrentFrame;
};

RenderBufferManager& GetRenderBufferManager();
// Null before InitRenderBufferManager and after CleanupRenderBufferManager.
RenderBufferManager* GetRenderBufferManagerPtr();
