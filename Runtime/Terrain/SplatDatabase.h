#pragma once
// The splat layers of a terrain data: the ground textures blended by the alphamaps, with their tiling, the
// alphamap textures (four layers to a texture, "SplatAlpha %u", ARGB 32 bit, columns along X and rows
// along Z) and the base map, the blended colours computed on the CPU in 16.16 fixed point for distant
// patches (RGBA 32 bit, hide flags 13; alpha 0, or every byte 255 without layers). Changes of layers or
// resolutions recompute the base map at once; SetAlphamaps only marks it dirty. Rectangles of weights are
// clipped to the alphamaps. Main thread only, except RecalculateBasemap(false) on the loading thread for
// a terrain data being loaded.

#include <cstdint>
#include <vector>

#include "Runtime/Utilities/dynamic_array.h"

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Vector2.h"

class Texture2D;
class TerrainData;

struct SplatPrototype
{
    PPtr<Texture2D> texture;
    PPtr<Texture2D> normalMap;
    Vector2f tileSize = Vector2f(15.0F, 15.0F);
    Vector2f tileOffset = Vector2f(0.0F, 0.0F);

    static const char* GetTypeString() { return "SplatPrototype"; }
    static bool MightContainPPtr() { return true; }
    static bool AllowTransferOptimization() { return false; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(texture, "texture");
        transfer.Transfer(normalMap, "normalMap");
        transfer.Transfer(tileSize, "tileSize");
        transfer.Transfer(tileOffset, "tileOffset");
    }
};

class SplatDatabase
{
public:
    enum
    {
        kMinResolution = 16,
        kMaxResolution = 2048
    };

    explicit SplatDatabase(TerrainData& owner) : m_Owner(owner) {}
    ~SplatDatabase();
    SplatDatabase(const SplatDatabase&) = delete;
    SplatDatabase& operator=(const SplatDatabase&) = delete;

    const std::vector<SplatPrototype>& GetSplatPrototypes() const { return m_Splats; }
    std::vector<SplatPrototype>& GetSplatPrototypes() { return m_Splats; }
    // Replaces the layers, adds or destroys alphamaps to ceil(layers / 4) and recomputes the base map.
    void SetSplatPrototypes(const std::vector<SplatPrototype>& prototypes);
    const std::vector<PPtr<Texture2D>>& GetAlphaTextures() const { return m_AlphaTextures; }
    std::vector<PPtr<Texture2D>>& GetAlphaTextures() { return m_AlphaTextures; }
    // Null for an empty reference or an index outside the alphamaps.
    Texture2D* GetAlphaTexture(int index);
    int GetAlphamapResolution() const { return m_AlphamapResolution; }
    int GetBaseMapResolution() const { return m_BaseMapResolution; }
    // Both clamp to 16..2048 and recompute the base map; the alphamaps are resized and reset to layer 0.
    void SetAlphamapResolution(int resolution);
    void SetBaseMapResolution(int resolution);
    // The resolutions as stored, without touching any texture (for building data).
    void SetStoredAlphamapResolution(int resolution) { m_AlphamapResolution = resolution; }
    void SetStoredBaseMapResolution(int resolution) { m_BaseMapResolution = resolution; }

    // Weights of every layer for texels (x + column, y + row): values[(row * width + column) * layers +
    // layer], 0..1. The rectangle is clipped to the alphamaps (skipped values are neither written nor
    // read).
    void SetAlphamaps(int x, int y, int width, int height, const float* values);
    void GetAlphamaps(int x, int y, int width, int height, float* values);
    // Every weight as a byte, out[(row * resolution + column) * layers + layer]; checks the alphamaps
    // first (alphamap 0 of another width sets the resolution).
    void GetAlphamaps(dynamic_array<uint8_t>& out);

    void RecalculateBasemap(bool upload);
    // Recomputes with upload when dirty; whether it did.
    bool RecalculateBasemapIfDirty();
    void SetBasemapDirty(bool dirty) { m_BaseMapDirty = dirty; }
    bool IsBasemapDirty() const { return m_BaseMapDirty; }
    // Hands the base map computed on the loading thread to the device.
    void UploadBasemap();
    Texture2D* GetBasemap() const { return m_BaseMap; }
    // Makes the alphamaps the layers need that are missing (layer 0 everywhere) and marks the base map
    // dirty; with mode bit 2 (read on the loading thread, which computed the base map) only when it made
    // one.
    void AwakeFromLoad(int mode);

    static const char* GetTypeString() { return "SplatDatabase"; }
    static bool MightContainPPtr() { return true; }
    static bool AllowTransferOptimization() { return false; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Splats, "m_Splats");
        transfer.Transfer(m_AlphaTextures, "m_AlphaTextures");
        transfer.Transfer(m_AlphamapResolution, "m_AlphamapResolution");
        transfer.Transfer(m_BaseMapResolution, "m_BaseMapResolution");
    }

private:
    TerrainData& m_Owner;
    std::vector<SplatPrototype> m_Splats;
    std::vector<PPtr<Texture2D>> m_AlphaTextures;
    int32_t m_AlphamapResolution = 512;
    int32_t m_BaseMapResolution = 512;
    Texture2D* m_BaseMap = nullptr;
    bool m_BaseMapDirty = true;
    bool m_BaseMapHasInstanceID = false;

    Texture2D* AllocateAlphamap(float red);
    void ClearAlphaMap(Texture2D& texture, float red);
    Texture2D* ResolveAlphamap(size_t index, bool threadSafe) const;
    void GiveBasemapToDevice();
    // Clamps stored resolutions outside 16..2048, with an error.
    void CheckStoredResolutions();
};
