#pragma once
// DetailRenderer draws one terrain data's grass and detail meshes for one camera per Render. It keeps a
// cache of patch meshes per render mode (key row x patch count + column), builds the patches of the
// window around the camera that it lacks, culls them by view distance and frustum, and queues the
// visible ones as one-frame renderers with one material per mode and the per-render wind and camera
// values in a property block. Entries a render did not visit are dropped at its end, so the cache
// follows the camera. A cached patch keeps the density it was built with until it is dropped.
// Missing detail shaders are replaced by "Diffuse", with one error per renderer. Not an engine object;
// main thread only.

#include <cstdint>
#include <map>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Vector3.h"

class Camera;
class Mesh;
class TerrainData;
namespace Nerin { class Material; }

struct DetailPatchRender
{
    Mesh* mesh = nullptr;
    bool isVisible = false;
    bool isMeshNull = false;
    bool isInitialized = false;
    int lastUsed = 0;
    int x = 0;
    int y = 0;
};

class DetailRenderer
{
public:
    typedef std::map<uint32_t, DetailPatchRender> PatchCache;
    enum { kModeCount = 3 };

    DetailRenderer(PPtr<TerrainData> terrainData, const Vector3f& position, int lightmapIndex);
    // Drops every entry and destroys the materials.
    ~DetailRenderer();
    DetailRenderer(const DetailRenderer&) = delete;
    DetailRenderer& operator=(const DetailRenderer&) = delete;

    // Destroys the materials; the renderer draws nothing afterwards.
    void Cleanup();
    // density is bounded to 0..1; layer goes to the queued renderers. Nothing without a camera or a
    // terrain data.
    void Render(Camera* camera, float viewDistance, int layer, float density);
    DetailPatchRender& GrabCachedPatch(int px, int py, int mode, float density);
    // Drops the entries of patches the detail database marks dirty (only while it notifies
    // kChangedDetails), or every entry.
    void ReloadDirtyDetails();
    void ReloadAllDetails();

    int GetLightmapIndex() const { return m_LightmapIndex; }
    void SetLightmapIndex(int index) { m_LightmapIndex = uint8_t(index); }
    const PatchCache& GetPatchCache(int mode) const { return m_PatchCache[mode]; }
    Nerin::Material* GetMaterial(int mode) const { return m_Materials[mode]; }
    int GetRenderCount() const { return m_RenderCount; }
    float GetWaveTime() const { return m_WaveTime; }

private:
    static void DestroyEntryMesh(DetailPatchRender& entry);

    Nerin::Material* m_Materials[kModeCount] = {nullptr, nullptr, nullptr};
    PPtr<TerrainData> m_TerrainData;
    Vector3f m_TerrainSize;
    uint8_t m_LightmapIndex;
    PatchCache m_PatchCache[kModeCount];
    Vector3f m_Position;
    int m_PatchCount = 0;
    int m_RenderCount = 0;
    float m_WaveTime = 0.0F;
};
