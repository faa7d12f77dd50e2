#pragma once
// The trees of a terrain data: the prototypes (prefabs with their bend factor) and the placed instances.
// Its two stored fields travel inside the detail database's record. Here it holds the records; the
// prototype refresh belongs to the tree drawing and does nothing yet. Main thread only.

#include <cstdint>
#include <vector>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector3.h"

namespace Nerin { class GameObject; }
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

// 32 bytes in files; the last float is the tree renderer's own.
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

    std::vector<TreeInstance>& GetInstances() { return m_Instances; }
    const std::vector<TreeInstance>& GetInstances() const { return m_Instances; }
    std::vector<TreePrototype>& GetTreePrototypes() { return m_Prototypes; }
    const std::vector<TreePrototype>& GetTreePrototypes() const { return m_Prototypes; }

    // The prototype refresh of the tree drawing; nothing to refresh yet.
    void RefreshPrototypes() {}
    void RecalculateTreePositions() {}

private:
    TerrainData& m_Owner;
    std::vector<TreeInstance> m_Instances;
    std::vector<TreePrototype> m_Prototypes;
};
