#pragma once
// NavMeshLayers (class 126): the global manager (context slot 16, loaded with "mainData") naming the 32
// navigation layers and holding their global traversal costs. A polygon's area selects its layer's cost.
// Changing a cost is passed to the navigation manager. Main thread only.

#include <cstdint>
#include <string>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Serialize/SerializeUtility.h"

class NavMeshLayers : public GlobalGameManager
{
    NERIN_DECLARE_OBJECT(NavMeshLayers, GlobalGameManager)
    DECLARE_OBJECT_SERIALIZE(NavMeshLayers)
public:
    enum { kLayerCount = 32, kBuiltinLayerCount = 3 };

    struct NavMeshLayerData
    {
        DECLARE_SERIALIZE(NavMeshLayerData)
        std::string name;
        float cost = 1.0F;
        // Bit 0: the name may be edited; bit 1: the cost may be edited.
        int32_t editType = 3;
    };

    NavMeshLayers(MemLabelId label, ObjectCreationMode mode);
    ~NavMeshLayers() override;

    // Does nothing, not even the base step.
    void AwakeFromLoad(AwakeFromLoadMode) override {}
    // Layers 0-2 "Default", "Not Walkable", "Jump" entirely; the others' cost and edit type only.
    void Reset() override;

    // The cost for an index below 32; otherwise logs "Index out of bounds" and returns 0.
    float GetLayerCost(unsigned int index) const;
    // Stores the cost and tells the navigation manager; out of range logs "Index out of bounds".
    void SetLayerCost(unsigned int index, float cost);
    // The first layer whose name equals `name` exactly, or 0xFFFFFFFF.
    unsigned int GetNavMeshLayerFromName(const std::string& name) const;
    const NavMeshLayerData& GetLayer(int index) const { return m_Layers[index]; }

private:
    NavMeshLayerData m_Layers[kLayerCount];
};

template<class TransferFunction>
void NavMeshLayers::NavMeshLayerData::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(name, "name", TransferMetaFlags((editType & 1) ? 0 : 16));
    transfer.Align();
    transfer.Transfer(cost, "cost", TransferMetaFlags((editType & 2) ? 0 : 16));
    transfer.Transfer(editType, "editType", TransferMetaFlags(17));
}

// The field name of layer `index` in the stored form: "Built-in Layer %d" or "User Layer %d".
std::string NavMeshLayerFieldName(int index);

template<class TransferFunction>
void NavMeshLayers::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(1);
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
        return;
    for (int i = 0; i < kLayerCount; ++i)
    {
        const std::string field = NavMeshLayerFieldName(i);
        transfer.Transfer(m_Layers[i], field.c_str());
    }
}

NavMeshLayers* GetNavMeshLayersPtr();
void RegisterClass_NavMeshLayers();
