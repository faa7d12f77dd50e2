#pragma once
// TerrainRenderer draws one terrain's heightmap with view-dependent level of detail. It keeps one quad-tree
// node per heightmap patch (patch-index order, the root last). Per camera and frame the caller runs
// RenderStep1 on every terrain, then RenderStep2 on every terrain, then RenderStep3 on every terrain:
// step 1 picks the drawn nodes from the projected height error, step 2 splits nodes so that drawn
// neighbours differ by one level at most (writing into the neighbouring terrains' trees), step 3 builds or
// reuses the nodes' patch meshes and queues one-frame renderers on the camera, splat passes near the
// camera and the base map beyond the base-map distance.
//
// A drawn node keeps its mesh while it stays drawn; its vertices are refilled only while its error is
// +infinity and its indices only when its edge mask changes; meshes are released when nodes split or hide.
// Neighbours (-X left, +Z top, +X right, -Z bottom) are not owned and may be null; stitching across them
// works only between terrains of equal resolution. The renderer sees heightmap changes only through the
// reloads. Not an engine object; main thread only.

#include <memory>
#include <vector>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Vector3.h"

class Camera;
class Heightmap;
class Mesh;
class SplatMaterials;
class TerrainData;
namespace Nerin { class Material; }

struct QuadTreeNode
{
    enum Visibility
    {
        kHidden = 0,
        kSplit = 1,
        kDrawn = 2
    };

    Mesh* mesh = nullptr;
    int edgeMask = -1;
    float maxHeightError = 0.0F;
    int visibility = kHidden;
    int lastVisibility = kHidden;
    int x = 0, y = 0, level = 0;
    AABB bounds;
    bool useSplatmap = false;
};

class TerrainRenderer
{
public:
    // The first argument is unused. Builds the tree from the terrain data's heightmap.
    TerrainRenderer(int, PPtr<TerrainData> terrainData, const Vector3f& position, int lightmapIndex);
    ~TerrainRenderer();
    TerrainRenderer(const TerrainRenderer&) = delete;
    TerrainRenderer& operator=(const TerrainRenderer&) = delete;

    // Null when the reference no longer resolves.
    TerrainData* GetTerrainData() const;
    // Stores the reference only; the tree stays that of the previous data until ReloadAll.
    void SetTerrainData(PPtr<TerrainData> terrainData) { m_TerrainData = terrainData; }
    void SetNeighbors(TerrainRenderer* left, TerrainRenderer* top, TerrainRenderer* right, TerrainRenderer* bottom);
    TerrainRenderer* GetLeftNeighbor() const { return m_LeftNeighbor; }
    TerrainRenderer* GetTopNeighbor() const { return m_TopNeighbor; }
    TerrainRenderer* GetRightNeighbor() const { return m_RightNeighbor; }
    TerrainRenderer* GetBottomNeighbor() const { return m_BottomNeighbor; }

    // Level-of-detail choice for the camera: maxLodLevel is the finest level allowed (clamped to
    // 0..levels), pixelError the tolerated error in pixels, basemapDistance in world units.
    void RenderStep1(Camera* camera, int maxLodLevel, float pixelError, float basemapDistance);
    // Splits nodes until drawn neighbours differ by at most one level, here and across the neighbours.
    void RenderStep2();
    // Builds the meshes and queues the drawn nodes on the camera; templateMaterial may be null.
    void RenderStep3(Camera* camera, int layer, bool castShadows, Nerin::Material* templateMaterial);

    void ReloadPrecomputedError();
    void ReloadBounds();
    // Drops meshes and materials and rebuilds the tree from the current terrain data.
    void ReloadAll();
    // Drops the meshes of drawn nodes, clears every state and cleans up the materials.
    void Cleanup();

    int GetLightmapIndex() const { return m_LightmapIndex; }
    void SetLightmapIndex(int index) { m_LightmapIndex = index; }

    // The node at the level, continuing into the neighbours for coordinates one step outside; null
    // when there is none. The renderer owning it goes to `owner` when given.
    QuadTreeNode* GetNode(int x, int y, int level, TerrainRenderer** owner = nullptr);
    const std::vector<QuadTreeNode>& GetQuadtree() const { return m_Quadtree; }
    int GetLevels() const { return m_Levels; }
    float GetDistanceFactor() const { return m_DistanceFactor; }
    int GetMaxLodLevel() const { return m_MaxLodLevel; }
    SplatMaterials& GetSplatMaterials() { return *m_SplatMaterials; }

private:
    int PatchIndex(int x, int y, int level) const;
    QuadTreeNode* Child(const QuadTreeNode& node, int child);
    QuadTreeNode* Parent(const QuadTreeNode& node);
    QuadTreeNode& Root() { return m_Quadtree.back(); }
    void RebuildNodes();
    void DestroyMesh(QuadTreeNode& node);
    void DropDrawnMeshesAndStates();
    bool UsesSplatmap(const QuadTreeNode& node) const;

    void RecursiveCalculateLod(QuadTreeNode& node);
    void MarkChildVisibilityRecurse(QuadTreeNode& node, int visibility);
    void EnforceLodTransitions(QuadTreeNode& node);
    void ForceSplitParent(QuadTreeNode& parent);
    void RecursiveRenderMeshes(QuadTreeNode& node, const Heightmap& heightmap);
    void RecursiveRemoveMeshes(QuadTreeNode& node);
    void BuildRenderer(QuadTreeNode& node, int edgeMask, const Heightmap& heightmap);
    void RenderNode(QuadTreeNode& node);

    TerrainRenderer* m_TopNeighbor = nullptr;
    TerrainRenderer* m_RightNeighbor = nullptr;
    TerrainRenderer* m_BottomNeighbor = nullptr;
    TerrainRenderer* m_LeftNeighbor = nullptr;
    std::vector<QuadTreeNode> m_Quadtree;
    int m_Levels = 0;
    std::unique_ptr<SplatMaterials> m_SplatMaterials;
    Vector3f m_Position;
    bool m_CastShadows = false;
    Vector3f m_CameraPosition;
    int m_MaxLodLevel = 0;
    float m_DistanceFactor = 0.0F;
    float m_BasemapDistanceSqr = 0.0F;
    int m_Layer = 0;
    Camera* m_Camera = nullptr;
    Nerin::Material* m_BaseMaterial = nullptr;
    int m_SplatMaterialCount = 0;
    Nerin::Material** m_SplatMaterialArray = nullptr;
    PPtr<TerrainData> m_TerrainData;
    int m_LightmapIndex = -1;
};
