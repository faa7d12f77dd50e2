#pragma once
// The height grid of one terrain: m_Width x m_Height 16-bit samples (x is the slow index), the spacing
// and full height in m_Scale, and per patch of every level the largest error of drawing it with only its
// 17 x 17 vertices and its lowest and highest vertex (divided by 32766). Level 0 has the finest patches,
// level m_Levels one patch over the whole grid; patches are numbered level by level (GetPatchIndex).
//
// Point queries clamp their indices; block operations (GetHeights, SetHeights, PrecomputeError) expect the
// caller to keep the block inside the grid and clip it to the grid themselves. A stored grid is checked
// when it is read (IsConsistent): one whose sizes do not agree is replaced by the smallest empty grid.
// Changes notify the owning terrain data's users. The physics height field (4-byte samples: the height,
// then the material bytes of the cell's two triangles) is made when first needed and follows every
// change; the terrain colliders built on it are recreated after each one, the most recently created
// first. Main thread only.

#include <cstdint>
#include <vector>

#include "Runtime/BaseClasses/IntrusiveList.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Vector3.h"

class TerrainData;
class Mesh;
class TerrainRenderer;
class PhysicMaterial;
class TerrainCollider;

class Heightmap
{
public:
    enum
    {
        kMaxHeight = 32766,
        kPatchSize = 17
    };

    explicit Heightmap(TerrainData* owner);
    virtual ~Heightmap();
    // Does nothing: the terrain data calls AwakeFromLoad() below.
    virtual void AwakeFromLoad(int) {}

    // The largest resolution SetResolution gives: 4097 x 4097 samples take 32 MiB, and their level-of-detail
    // and physics copies as much again; the next size up needs four times that.
    static constexpr int kMaxResolution = 4097;
    // The resolution SetResolution(requested) would give: 16 x 2^levels + 1, at least 33 (bounded by the
    // largest int for requests whose size has no int).
    static int GetAdjustedSize(int requested);
    // False, changing nothing, when the adjusted size is above kMaxResolution.
    bool SetResolution(int requested);
    int GetResolution() const { return m_Width; }
    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    int GetMipLevels() const { return m_Levels; }

    Vector3f GetSize() const;
    void SetSize(const Vector3f& size);
    const Vector3f& GetScale() const { return m_Scale; }
    // After reading: a sample spacing or full height that is not a positive finite number (a damaged
    // file) takes its magnitude when that is one, else 1, and the patches' errors are computed anew.
    // Whether anything changed.
    bool RepairStoredScale();

    // World height of the sample, indices clamped to the grid.
    float GetHeight(int x, int z) const;
    // The stored sample, indices clamped.
    int GetRawHeight(int x, int z) const;
    // The block from (x, z) as values 0..1, out[b * countX + a] for sample (x + a, z + b).
    void GetHeights(int x, int z, int countX, int countZ, float* out) const;
    // values[b * countX + a] (0..1, clamped) to sample (x + a, z + b); then the block's patches are
    // refreshed (marked +infinity when postponeLod) and the users told.
    void SetHeights(int x, int z, int countX, int countZ, const float* values, bool postponeLod);

    // World height at the normalised position, over the two triangles of the cell split along its
    // (x0, z0)-(x0 + 1, z0 + 1) diagonal.
    float GetInterpolatedHeight(float u, float v) const;
    Vector3f GetInterpolatedNormal(float u, float v) const;
    // The Sobel normals at the corners of the last cell read; many reads in one cell compute them once.
    struct NormalCellCache
    {
        int x = -2, z = -2;
        Vector3f corners[4];
    };
    // As above, remembering the cell's corner normals in cache (which belongs to this heightmap).
    Vector3f GetInterpolatedNormal(float u, float v, NormalCellCache& cache) const;
    // Degrees between the interpolated normal and up.
    float GetSteepness(float u, float v) const;
    Vector3f CalculateNormalSobel(int x, int z) const;
    // Samples beyond the grid come from the neighbours the renderer knows; a null renderer clamps.
    float GetHeightRespectingNeighbors(int x, int z, const TerrainRenderer* renderer) const;
    Vector3f CalculateNormalSobelRespectingNeighbors(int x, int z, const TerrainRenderer* renderer) const;

    int GetPatchIndex(int i, int j, int level) const;
    // Patches over every level: the length of the error array (half that of the bounds array).
    int GetTotalPatchCount() const { return TotalPatchCount(m_Levels); }
    float GetMaximumHeightError(int i, int j, int level) const;
    AABB GetBounds(int i, int j, int level) const;
    void PrecomputeError(int x, int z, int countX, int countZ, bool postponeLod);
    float ComputeMaximumHeightError(int i, int j, int level) const;
    void RecalculateMinMaxHeight(int i, int j, int level);
    // Computes every patch whose error is +infinity; `changed` gets their patch indices.
    void RecomputeInvalidPatches(std::vector<int>& changed);

    // Patch meshes: 289 vertices of patch (i, j) at the level (position in the terrain's local space,
    // normal across the renderer's neighbours, texture coordinate 0..1 over the terrain), the patch box as
    // bounds; other channels the mesh has stay. The indices: the shared strip of the edge mask.
    void UpdatePatchMesh(Mesh& mesh, int i, int j, int level, int edgeMask, const TerrainRenderer* renderer) const;
    static void UpdatePatchIndices(Mesh& mesh, int i, int j, int level, int edgeMask);

    // After loading: creates or updates the physics height field, then recreates the colliders.
    void AwakeFromLoad();

    // The physics height field: made from the samples (or updated when it exists), rebuilt from them;
    // false / nothing without physics. Its handle's value, 0 for none.
    bool CreateNx();
    void UpdateNx();
    uint32_t GetNxHeightField() const { return m_NxHeightField; }
    // The 4-byte samples of the field, x then z.
    void BuildNxSamples(int x, int z, int countX, int countZ, std::vector<uint32_t>& out) const;
    // The physics material index of m_DefaultPhysicMaterial, 0 when there is none.
    int GetMaterialIndex() const;
    List<TerrainCollider>& GetTerrainColliders() { return m_TerrainColliders; }

    // Whether the sizes read from a file agree with each other (grid side from the levels, sample count,
    // error and bounds lengths).
    bool IsConsistent() const;
    // The smallest empty grid (33 x 33 zeros) without telling anyone; for a damaged stored grid.
    void ResetToSmallestEmpty();

    const std::vector<int16_t>& GetRawHeights() const { return m_Heights; }
    const std::vector<float>& GetPrecomputedErrors() const { return m_PrecomputedError; }
    const std::vector<float>& GetMinMaxPatchHeights() const { return m_MinMaxPatchHeights; }
    PPtr<PhysicMaterial> GetDefaultPhysicMaterial() const { return m_DefaultPhysicMaterial; }
    // Stores the material only; the next height-field update carries its index.
    void SetDefaultPhysicMaterial(PPtr<PhysicMaterial> material) { m_DefaultPhysicMaterial = material; }

    static int TotalPatchCount(int levels);

    template<class TransferFunction> void Transfer(TransferFunction& transfer);
    static const char* GetTypeString() { return "Heightmap"; }
    static bool MightContainPPtr() { return true; }
    static bool AllowTransferOptimization() { return false; }

private:
    float WorldHeight(int sample) const { return float(sample) * m_Scale.y / float(kMaxHeight); }
    void SetLevels(int levels);
    void NotifyUsers(int flags);
    void RefreshColliders();

    TerrainData* m_Owner;
    std::vector<int16_t> m_Heights;
    std::vector<float> m_PrecomputedError;
    std::vector<float> m_MinMaxPatchHeights;
    PPtr<PhysicMaterial> m_DefaultPhysicMaterial;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    int32_t m_Levels = 0;
    Vector3f m_Scale = Vector3f(1.0F, 1.0F, 1.0F);
    List<TerrainCollider> m_TerrainColliders;
    // The physics kit's height field handle, 0 until first needed.
    uint32_t m_NxHeightField = 0;
};

template<class TransferFunction>
void Heightmap::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Heights, "m_Heights");
    transfer.Align();
    transfer.Transfer(m_PrecomputedError, "m_PrecomputedError");
    transfer.Transfer(m_MinMaxPatchHeights, "m_MinMaxPatchHeights");
    transfer.Transfer(m_DefaultPhysicMaterial, "m_DefaultPhysicMaterial");
    transfer.Transfer(m_Width, "m_Width");
    transfer.Transfer(m_Height, "m_Height");
    transfer.Transfer(m_Levels, "m_Levels");
    transfer.Transfer(m_Scale, "m_Scale");
}
