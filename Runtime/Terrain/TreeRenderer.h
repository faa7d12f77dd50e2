#pragma once
// TreeRenderer draws one terrain's trees for one camera at a time: trees near the camera as their prefab
// meshes bent by the wind, far ones as camera-facing billboards textured from the imposter texture, and
// in the fade band between them meshes squashed toward a plane facing the camera. Leaves of the instance
// tree wholly beyond the fade band are drawn as one billboard batch mesh each, kept across frames while
// the leaf stays drawn; the single billboards of a frame share one mesh. Everything is queued on the
// camera as one-frame renderers. Distances are horizontal (x and z); the mesh test is strict. Shadow
// casters outside the view are queued by RenderShadowCasters, which reuses the draw distance of the last
// Render. A renderer made on a database whose render records have no materials is inert. Trees whose
// prototype index has no render record are not drawn; null lights are skipped. Not an engine object;
// main thread only.

#include <memory>
#include <vector>

#include "Runtime/GfxDevice/MaterialPropertyBlock.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Terrain/TreeDatabase.h"

class AABB;
class Camera;
class ImposterRenderTexture;
class Light;
class Mesh;
class Plane;
struct TreeBinaryTree;
namespace Nerin { class Material; }

// The script side's settings of one Render call.
struct MonoRenderArguments
{
    float meshDistance;
    float drawDistance;
    float fadeLength;
    int32_t maxMeshTrees;
    int32_t layer;
};

class TreeRenderer
{
public:
    // database may be null (an inert renderer).
    TreeRenderer(TreeDatabase* database, const Vector3f& position, int lightmapIndex);
    ~TreeRenderer();
    TreeRenderer(const TreeRenderer&) = delete;
    TreeRenderer& operator=(const TreeRenderer&) = delete;

    // maxMeshTrees below 0: no limit. Lights beyond the first four non-null ones are not used.
    void Render(Camera& camera, const std::vector<Light*>& lights, float meshDistance, float drawDistance, float fadeLength, int maxMeshTrees,
                int layer);
    void RenderShadowCasters(Light& light, Camera& camera, float distance, int maxMeshTrees, int layer);

    void ReloadTrees(int maxPerLeaf = 500);
    // Rebuilds the partition from the database; the arguments are not used.
    void RemoveTrees(const Vector3f& position, float radius, int prototypeIndex);
    void InjectTree(const TreeInstance& instance);
    void InvalidateImposters();

    int GetLightmapIndex() const { return m_LightmapIndex; }
    void SetLightmapIndex(int index) { m_LightmapIndex = index; }

    // Fills the mesh with four vertices per tree (channels vertex, colour, two texture coordinates), in
    // array order, and its bounds; with indices two triangles per tree in array order.
    void GenerateBillboardMesh(Mesh& mesh, const std::vector<TreeInstance>& instances, bool withIndices) const;

    // State of the last Render, for inspection.
    bool IsInert() const { return m_Database == nullptr; }
    TreeBinaryTree* GetRoot() const { return m_Root.get(); }
    ImposterRenderTexture* GetImposters() const { return m_Imposters.get(); }
    Nerin::Material* GetBillboardMaterial() const { return m_BillboardMaterial; }
    Mesh* GetFadeBillboardMesh() const { return m_FadeBillboardMesh; }
    const std::vector<TreeInstance>& GetMeshTrees() const { return m_MeshTrees; }
    const std::vector<TreeInstance>& GetBillboardTrees() const { return m_BillboardTrees; }
    const std::vector<TreeBinaryTree*>& GetVisibleLeaves() const { return m_VisibleLeaves; }
    float GetSqrDrawDistance() const { return m_SqrDrawDistance; }
    float GetSqrMeshDistance() const { return m_SqrMeshDistance; }
    float GetFadeLength() const { return m_FadeLength; }
    float GetSqrFadeEndDistance() const { return m_SqrFadeEndDistance; }

    // Mesh distance m, draw distance D and fade length f of one Render's settings.
    static void CalculateDistances(bool imposters, float meshDistance, float drawDistance, float fadeLength, float& m, float& d, float& f);
    // The fade of a mesh tree at squared horizontal distance s: 1 at m or nearer, 0 at m + f.
    static float CalculateFade(float m, float f, float s);
    // The bend matrix of a tree whose box centre is c under the wind force W at level time t.
    static Matrix4x4f CalculateTreeBend(const Vector4f& wind, const Vector3f& c, float bend, float t);
    // Viewing zone 0..8 of a box seen from the camera position (4: above its footprint).
    static int CalculateZone(const Vector3f& camera, const AABB& bounds);
    // The four tint bytes of a billboard.
    static ColorRGBA32 BillboardTint(const ColorRGBA32& color, const ColorRGBA32& lightmapColor);

private:
    void RenderRecurse(TreeBinaryTree* node, const Plane* planes, const Vector3f& camera);
    void ShadowCasterRecurse(TreeBinaryTree* node, const Plane* casterPlanes, int casterPlaneCount, const Plane* viewPlanes,
                             const Vector3f& camera, float sqrDistance);
    void RenderBatch(TreeBinaryTree& leaf);
    void SortBatchIndices(TreeBinaryTree& leaf);
    void UpdateShaderProps(const Camera& camera);
    void RenderTreeMesh(Mesh& mesh, const Matrix4x4f& matrix, Nerin::Material* material, int layer, Camera& camera, int submesh, float ws,
                        float hs, bool shadows);
    const TreeDatabase::Prototype* RecordOf(const TreeInstance& tree) const;
    Vector3f WorldPosition(const TreeInstance& tree) const;
    void AddTreeBox(const TreeInstance& tree, AABB& out) const;
    void DropVisibleLeaves();
    void SetBillboardTexture();

    MaterialPropertyBlock m_PropertyBlock;
    TreeDatabase* m_Database = nullptr;
    Nerin::Material* m_BillboardMaterial = nullptr;
    Vector3f m_TerrainSize = Vector3f(0.0F, 0.0F, 0.0F);
    Vector3f m_TerrainPosition = Vector3f(0.0F, 0.0F, 0.0F);
    std::unique_ptr<TreeBinaryTree> m_Root;
    float m_SqrDrawDistance = 0.0F;
    float m_SqrMeshDistance = 0.0F;
    float m_FadeLength = 0.0F;
    float m_SqrFadeEndDistance = 0.0F;
    int m_LightmapIndex = -1;
    Mesh* m_FadeBillboardMesh = nullptr;
    std::vector<TreeInstance> m_MeshTrees;
    std::vector<TreeBinaryTree*> m_VisibleLeaves;
    std::vector<TreeBinaryTree*> m_LastVisibleLeaves;
    std::unique_ptr<ImposterRenderTexture> m_Imposters;
    // The frame's single billboards, far to near.
    std::vector<TreeInstance> m_BillboardTrees;
    Vector3f m_CameraPosition = Vector3f(0.0F, 0.0F, 0.0F);
};
