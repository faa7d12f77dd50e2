#pragma once
// The grass and detail meshes of a terrain data: the detail patches with their layers and counts, the
// detail prototypes, the waving-grass settings, and (as fields of the same record) the tree database's
// instances and prototypes. The detail map is C x C patches of S x S samples; each patch keeps one byte
// per sample for each layer occurring in it. Rectangles reaching outside the map are cut to it. The patch
// meshes scatter each sample's instances with a generator seeded from the sample alone, so rebuilding a
// patch reproduces it byte for byte. The prototypes' run-time geometry and the detail atlas (every
// prototype's texture packed into one texture, the prototypes' texture coordinates moved into their
// rectangles) are rebuilt by RefreshPrototypes; a load may pack the atlas on the loading thread first.
// Main thread only, but for GenerateTextureAtlasThreaded.

#include <cstdint>
#include <vector>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Terrain/TreeDatabase.h"
#include "Runtime/Terrain/XorShiftRandom.h"

class Mesh;
class Texture2D;
class TerrainData;

// A byte array padded to 4 bytes after its elements; the padding belongs to its "Array" node.
struct AlignedByteArray
{
    std::vector<uint8_t> bytes;
};

template<>
struct SerializeTraits<AlignedByteArray>
{
    typedef AlignedByteArray value_type;
    static const char* GetTypeString(const void* = nullptr) { return "vector"; }
    static constexpr bool IsBasicType() { return false; }
    static constexpr bool IsContainer() { return true; }
    static bool MightContainPPtr() { return false; }
    static bool AllowTransferOptimization() { return false; }
    template<class TransferFunction>
    static void Transfer(value_type& data, TransferFunction& transfer)
    {
        transfer.TransferSTLStyleArray(data.bytes, kNoTransferFlags);
        transfer.Align();
    }
};

struct DetailPatch
{
    AABB bounds;
    AlignedByteArray layerIndices;
    AlignedByteArray numberOfObjects;
    // Run-time only: a count changed since the last SetLayer notification or ResetDirtyDetails.
    bool dirty = false;

    static const char* GetTypeString() { return "DetailPatch"; }
    static bool MightContainPPtr() { return false; }
    static bool AllowTransferOptimization() { return false; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(bounds, "bounds");
        transfer.Transfer(layerIndices, "layerIndices");
        transfer.Transfer(numberOfObjects, "numberOfObjects");
    }
};

struct DetailPrototype
{
    PPtr<Nerin::GameObject> prototype;
    PPtr<Texture2D> prototypeTexture;
    float minWidth = 1.0F;
    float maxWidth = 2.0F;
    float minHeight = 1.0F;
    float maxHeight = 2.0F;
    float noiseSpread = 10.0F;
    float bendFactor = 1.0F;
    ColorRGBAf healthyColor = ColorRGBAf(67.0F / 255.0F, 249.0F / 255.0F, 42.0F / 255.0F, 1.0F);
    ColorRGBAf dryColor = ColorRGBAf(205.0F / 255.0F, 188.0F / 255.0F, 26.0F / 255.0F, 1.0F);
    float lightmapFactor = 1.0F;
    int32_t renderMode = 2;
    int32_t usePrototypeMesh = 0;

    // Run-time geometry, not stored: empty vertices contribute nothing to patch meshes.
    std::vector<Vector3f> vertices;
    std::vector<Vector3f> normals;
    std::vector<Vector2f> uvs;
    std::vector<ColorRGBA32> colors;
    std::vector<uint16_t> triangles;

    static const char* GetTypeString() { return "DetailPrototype"; }
    static bool MightContainPPtr() { return true; }
    static bool AllowTransferOptimization() { return false; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer);
};

enum DetailRenderMode
{
    kDetailGrassBillboard = 0,
    kDetailVertexLitMesh = 1,
    kDetailGrassMesh = 2
};

// At most this many vertices in one patch mesh (16-bit indices).
const int kDetailMaxVertices = 50000;

// One patch mesh's channels before they go into a mesh; tangents only in the billboard mode.
struct DetailMeshData
{
    std::vector<Vector3f> positions;
    std::vector<Vector3f> normals;
    std::vector<ColorRGBA32> colors;
    std::vector<Vector2f> uv0;
    std::vector<Vector2f> uv1;
    std::vector<Vector4f> tangents;
    std::vector<uint16_t> indices;
    float maxHalfWidth = 0.0F;
    float maxHeight = 0.0F;
};

class DetailDatabase
{
public:
    DetailDatabase(TerrainData& owner, TreeDatabase& trees) : m_Owner(owner), m_TreeDatabase(trees) {}
    // Destroys the atlas.
    ~DetailDatabase();
    DetailDatabase(const DetailDatabase&) = delete;
    DetailDatabase& operator=(const DetailDatabase&) = delete;

    std::vector<DetailPatch>& GetPatches() { return m_Patches; }
    const std::vector<DetailPatch>& GetPatches() const { return m_Patches; }
    std::vector<DetailPrototype>& GetDetailPrototypes() { return m_DetailPrototypes; }
    const std::vector<DetailPrototype>& GetDetailPrototypes() const { return m_DetailPrototypes; }
    int GetPatchCount() const { return m_PatchCount; }
    int GetPatchSamples() const { return m_PatchSamples; }
    const std::vector<Vector3f>& GetRandomRotations() const { return m_RandomRotations; }
    const ColorRGBAf& GetWavingGrassTint() const { return m_WavingGrassTint; }
    float GetWavingGrassStrength() const { return m_WavingGrassStrength; }
    float GetWavingGrassAmount() const { return m_WavingGrassAmount; }
    float GetWavingGrassSpeed() const { return m_WavingGrassSpeed; }
    // The waving settings are read by every detail render; setting them checks and notifies nothing.
    void SetWavingGrassTint(const ColorRGBAf& tint) { m_WavingGrassTint = tint; }
    void SetWavingGrassStrength(float value) { m_WavingGrassStrength = value; }
    void SetWavingGrassAmount(float value) { m_WavingGrassAmount = value; }
    void SetWavingGrassSpeed(float value) { m_WavingGrassSpeed = value; }
    const std::vector<PPtr<Texture2D>>& GetPreloadTextureAtlasData() const { return m_PreloadTextureAtlasData; }

    // Detail map. C = 0 (a new database) means no patches.
    // C = clamp(resolution / perPatch, 0, 10000), S = clamp(perPatch, 8, 1000); every count is lost. A
    // per-patch value of 0 or less logs an error and changes nothing.
    // The largest detail map, in samples along a side: a painted layer of 4096 x 4096 takes 16 MiB.
    static constexpr int kMaxResolution = 4096;
    // The patch count and samples per patch that SetDetailResolution gives for the request.
    static void AdjustResolution(int resolution, int resolutionPerPatch, int& patchCount, int& patchSamples);
    // False, changing nothing, when resolutionPerPatch is not above 0 (logged) or the resulting map is
    // larger than kMaxResolution along a side.
    bool SetDetailResolution(int resolution, int resolutionPerPatch);
    int GetResolution() const { return m_PatchCount * m_PatchSamples; }
    // After reading: a patch array that is not C x C, or samples outside 8..1000, is logged and the map
    // emptied (no patches), so no operation indexes past the stored patches.
    void CheckStoredPatches();
    bool IsPatchDirty(int px, int py) const;
    bool IsPatchEmpty(int px, int py) const;
    void ResetDirtyDetails();
    // The buffers hold height rows of width ints. GetLayer leaves elements of samples where the layer does
    // not occur untouched; SetLayer clamps values to 0..255, drops layers whose counts all fall to 0,
    // then notifies the users with kChangedDetails (dirty flags readable there) and clears the flags.
    void GetLayer(int xBase, int yBase, int width, int height, int layer, int* buffer) const;
    void SetLayer(int xBase, int yBase, int width, int height, int layer, const int* buffer);
    // The prototype indices (below the prototype count) named by the visited patches, ascending into
    // buffer when given; returns their number.
    int GetSupportedLayers(int xBase, int yBase, int width, int height, int* buffer) const;
    int AddLayerIndex(int layer, DetailPatch& patch);
    void RemoveDetailPrototype(int index);

    // Patch meshes. The counts follow the generation's own per-sample budget rule, so the generation
    // fills exactly the counted vertices and indices. Layers naming no prototype, billboard prototypes of
    // more than four vertices and vertex-lit prototypes without normals add nothing.
    void ComputeVertexAndTriangleCount(const DetailPatch& patch, DetailRenderMode mode, float density, int* vertexCount, int* indexCount) const;
    // Fills data for the patch in column px and row py; size is the terrain's size.
    void GenerateMeshData(int px, int py, const Vector3f& size, DetailRenderMode mode, float density, int vertexCount, int indexCount,
                          DetailMeshData& data);
    // Fills the mesh with the patch's instances of the mode (billboard bounds widened for the quads'
    // corner offsets); the counts size its scratch arrays.
    void GenerateMesh(Mesh& mesh, int px, int py, const Vector3f& size, DetailRenderMode mode, float density, int vertexCount, int indexCount);
    // A new mesh (hide flags 13, owned by the caller) or null when the patch has no instances of the mode.
    Mesh* BuildMesh(int px, int py, const Vector3f& size, DetailRenderMode mode, float density);
    // The number of instances of a sample with count n at density d, at local (lx, ly).
    static int InstanceCount(int lx, int ly, int n, float density);

    // Prototypes and atlas. SetDetailPrototypes copies the list, refreshes and notifies the users with
    // kChangedPrototypes. RefreshPrototypes rebuilds every prototype's geometry (a failing prototype has
    // none and gives no texture, silently) and packs the atlas (at most 2048 per side), or finishes an
    // atlas the loading thread packed, pairing prototype i with preloaded rectangle i (prototypes beyond
    // the preloaded rectangles keep their own coordinates).
    void SetDetailPrototypes(const std::vector<DetailPrototype>& prototypes);
    void SetDetailPrototypesDirty() { m_DetailPrototypesDirty = true; }
    bool AreDetailPrototypesDirty() const { return m_DetailPrototypesDirty; }
    void UpdateDetailPrototypesIfDirty();
    void RefreshPrototypes();
    // The geometry half: element i of textures gets what prototype i gives the atlas, or null.
    void RefreshPrototypesStep1(Texture2D** textures);
    // On the loading thread: packs the preloaded textures when every one of them resolves.
    void GenerateTextureAtlasThreaded();
    // Null until the first refresh (or a threaded load).
    Texture2D* GetDetailTextureAtlas() const { return m_DetailTextureAtlas; }

    static const char* GetTypeString() { return "DetailDatabase"; }
    static bool MightContainPPtr() { return true; }
    static bool AllowTransferOptimization() { return false; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Patches, "m_Patches");
        transfer.Transfer(m_DetailPrototypes, "m_DetailPrototypes");
        transfer.Transfer(m_PatchCount, "m_PatchCount");
        transfer.Transfer(m_PatchSamples, "m_PatchSamples");
        transfer.Transfer(m_RandomRotations, "m_RandomRotations");
        transfer.Transfer(m_WavingGrassTint, "WavingGrassTint");
        transfer.Transfer(m_WavingGrassStrength, "m_WavingGrassStrength");
        transfer.Transfer(m_WavingGrassAmount, "m_WavingGrassAmount");
        transfer.Transfer(m_WavingGrassSpeed, "m_WavingGrassSpeed");
        transfer.Transfer(m_TreeDatabase.GetInstances(), "m_TreeInstances");
        transfer.Transfer(m_TreeDatabase.GetTreePrototypes(), "m_TreePrototypes");
        transfer.Transfer(m_PreloadTextureAtlasData, "m_PreloadTextureAtlasData");
        if (transfer.IsReading())
            CheckStoredPatches();
    }

private:
    // The patches a rectangle visits, cut to the detail map; f(px, py, lx0, lx1, ly0, ly1).
    template<class Visit> void ForEachPatch(int xBase, int yBase, int width, int height, Visit visit) const;
    const DetailPrototype* UsablePrototype(int layer, DetailRenderMode mode) const;

    TerrainData& m_Owner;
    TreeDatabase& m_TreeDatabase;
    XorShiftRandom m_PlacementRandom;
    std::vector<DetailPatch> m_Patches;
    std::vector<DetailPrototype> m_DetailPrototypes;
    int32_t m_PatchCount = 0;
    int32_t m_PatchSamples = 8;
    std::vector<Vector3f> m_RandomRotations;
    ColorRGBAf m_WavingGrassTint = ColorRGBAf(0.7F, 0.6F, 0.5F, 0.0F);
    float m_WavingGrassStrength = 0.5F;
    float m_WavingGrassAmount = 0.5F;
    float m_WavingGrassSpeed = 0.5F;
    std::vector<PPtr<Texture2D>> m_PreloadTextureAtlasData;
    bool m_DetailPrototypesDirty = true;
    Texture2D* m_DetailTextureAtlas = nullptr;
    bool m_AtlasHasInstanceID = false;
    std::vector<Rectf> m_PreloadAtlasRects;
};

template<class TransferFunction>
void DetailPrototype::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    transfer.Transfer(prototype, "prototype");
    transfer.Transfer(prototypeTexture, "prototypeTexture");
    transfer.Transfer(minWidth, "minWidth");
    transfer.Transfer(maxWidth, "maxWidth");
    transfer.Transfer(minHeight, "minHeight");
    transfer.Transfer(maxHeight, "maxHeight");
    transfer.Transfer(noiseSpread, "noiseSpread");
    transfer.Transfer(bendFactor, "bendFactor");
    transfer.Transfer(healthyColor, "healthyColor");
    transfer.Transfer(dryColor, "dryColor");
    transfer.Transfer(lightmapFactor, "lightmapFactor");
    transfer.Transfer(renderMode, "renderMode");
    transfer.Transfer(usePrototypeMesh, "usePrototypeMesh");
    // Version 1 kept no meaningful mesh flag: a prototype object that exists means a mesh.
    if (transfer.IsOldVersion(1))
        usePrototypeMesh = prototype.IsValid() ? 1 : 0;
}
