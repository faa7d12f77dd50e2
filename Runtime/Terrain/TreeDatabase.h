#pragma once
// The trees of a terrain data: the prototypes (prefabs with their bend factor) and the placed instances.
// Its two stored fields travel inside the detail database's record. Positions are normalised to the
// terrain (0..1 on every axis) and indices name a prototype after every edit; each edit tells the terrain
// data's users. The prototype refresh builds one render record per prototype from its prefab: the mesh,
// private copies of its renderer's materials for mesh trees and for the imposter images, and the size
// figures of the mesh. The database owns the records' materials. Main thread only.

#include <cstdint>
#include <vector>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"

namespace Nerin { class GameObject; class Material; }
class TerrainData;

struct TreePrototype
{
    PPtr<Nerin::GameObject> prefab;
    float bendFactor = 1.0F;

    static const char* GetTypeString() { return "TreePrototype"; }
    static bool MightContainPPtr() { return true; }
    static bool AllowTransferOptimization() { return false; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(prefab, "prefab");
        transfer.Transfer(bendFactor, "bendFactor");
    }
};

// 32 bytes in files, 36 in memory (scripts copy the records raw); the last float is the tree renderer's
// own squared camera distance.
struct TreeInstance
{
    Vector3f position = Vector3f(0.0F, 0.0F, 0.0F);
    float widthScale;
    float heightScale;
    ColorRGBA32 color;
    ColorRGBA32 lightmapColor;
    int32_t index;
    float temporaryDistance;

    static const char* GetTypeString() { return "TreeInstance"; }
    static bool MightContainPPtr() { return false; }
    static bool AllowTransferOptimization() { return false; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(position, "position");
        transfer.Transfer(widthScale, "widthScale");
        transfer.Transfer(heightScale, "heightScale");
        transfer.Transfer(color, "color");
        transfer.Transfer(lightmapColor, "lightmapColor");
        transfer.Transfer(index, "index");
    }
};

class TreeDatabase
{
public:
    explicit TreeDatabase(TerrainData& owner) : m_Owner(owner) {}
    ~TreeDatabase();
    TreeDatabase(const TreeDatabase&) = delete;
    TreeDatabase& operator=(const TreeDatabase&) = delete;

    TerrainData& GetOwner() const { return m_Owner; }
    std::vector<TreeInstance>& GetInstances() { return m_Instances; }
    const std::vector<TreeInstance>& GetInstances() const { return m_Instances; }
    std::vector<TreePrototype>& GetTreePrototypes() { return m_Prototypes; }
    const std::vector<TreePrototype>& GetTreePrototypes() const { return m_Prototypes; }

    // The render record of one prototype: what the tree renderer and its partition work from. The four
    // material arrays have one entry per material of the prefab's renderer. Copied only while fresh; the
    // database destroys the materials (DestroyMaterials).
    struct Prototype
    {
        int prefab = 0;
        int mesh = 0;
        std::vector<float> halfOverCutoff;
        std::vector<Nerin::Material*> meshMaterials;
        std::vector<ColorRGBAf> materialColors;
        std::vector<Nerin::Material*> imposterMaterials;
        float meshHeight = 1.0F;
        float meshTop = 1.0F;
        float billboardWidth = 1.0F;
        float billboardAspect = 1.0F;
        AABB meshBounds = AABB(Vector3f(0.0F, 0.0F, 0.0F), Vector3f(0.0F, 0.0F, 0.0F));
        float bendFactor = 0.0F;
        // meshHeight, meshTop, billboardWidth and billboardAspect from the mesh's local bounds.
        void SetMeshBounds(const AABB& bounds);
        // Fills the record from the prefab (mesh filter, renderer, materials), logging what is missing.
        void Set(PPtr<Nerin::GameObject> prefabReference, float bend, TerrainData& terrainData);
        // Colour, cutoff and the two copies of material i; false when its shader has no billboard shader.
        bool SetMaterial(size_t i, Nerin::Material& material);
        void DestroyMaterials();
    };

    bool IsEmpty() const { return m_Instances.empty(); }
    const std::vector<Prototype>& GetPrototypes() const { return m_RenderPrototypes; }
    std::vector<Prototype>& GetPrototypes() { return m_RenderPrototypes; }

    // Copies the prototypes, clamps the instances without notifying, then refreshes.
    void SetTreePrototypes(const std::vector<TreePrototype>& prototypes);
    // Rebuilds every render record from the prototypes, then kChangedPrototypes.
    void RefreshPrototypes();
    // Positions to [0, 1], indices to [0, prototype count - 1] (with no prototypes: -1 for 0 and above,
    // 0 below), then kChangedTreeInstances.
    void UpdateTreeInstances();
    // Appends the tree standing on the ground whatever its y, then UpdateTreeInstances.
    void AddTree(const TreeInstance& tree);
    // Removes the trees within radius (normalised, squared: its sign does not matter) of the normalised
    // (x, z), of the prototype or of every prototype for -1; notifies only when some went. Returns how many.
    int RemoveTrees(const Vector2f& position, float radius, int prototypeIndex);
    // Every tree back on the ground, then UpdateTreeInstances.
    void RecalculateTreePositions();
    void RemoveTreePrototype(int index);

private:
    void ClampInstances();
    float GroundHeight(const Vector3f& position) const;

    TerrainData& m_Owner;
    std::vector<TreeInstance> m_Instances;
    std::vector<TreePrototype> m_Prototypes;
    std::vector<Prototype> m_RenderPrototypes;
};
