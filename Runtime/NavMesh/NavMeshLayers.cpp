#include "Runtime/NavMesh/NavMeshLayers.h"

#include <cstdio>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/NavMesh/NavMeshManager.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"

NERIN_IMPLEMENT_CLASS(NavMeshLayers, nullptr, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(NavMeshLayers)
INSTANTIATE_TEMPLATE_TRANSFER(NavMeshLayers)

NavMeshLayers::NavMeshLayers(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}

NavMeshLayers::~NavMeshLayers() {}

void NavMeshLayers::Reset()
{
    Super::Reset();
    static const char* const kNames[kBuiltinLayerCount] = {"Default", "Not Walkable", "Jump"};
    static const float kCosts[kBuiltinLayerCount] = {1.0F, 1.0F, 2.0F};
    static const int kEditTypes[kBuiltinLayerCount] = {2, 0, 2};
    for (int i = 0; i < kBuiltinLayerCount; ++i)
    {
        m_Layers[i].name = kNames[i];
        m_Layers[i].cost = kCosts[i];
        m_Layers[i].editType = kEditTypes[i];
    }
    for (int i = kBuiltinLayerCount; i < kLayerCount; ++i)
    {
        m_Layers[i].cost = 1.0F;
        m_Layers[i].editType = 3;
    }
}

float NavMeshLayers::GetLayerCost(unsigned int index) const
{
    if (index >= (unsigned int)kLayerCount)
    {
        ErrorString("Index out of bounds");
        return 0.0F;
    }
    return m_Layers[index].cost;
}

void NavMeshLayers::SetLayerCost(unsigned int index, float cost)
{
    if (index >= (unsigned int)kLayerCount)
    {
        ErrorString("Index out of bounds");
        return;
    }
    m_Layers[index].cost = cost;
    GetNavMeshManager().UpdateAllNavMeshAgentCosts(int(index), cost);
}

unsigned int NavMeshLayers::GetNavMeshLayerFromName(const std::string& name) const
{
    for (int i = 0; i < kLayerCount; ++i)
        if (m_Layers[i].name == name)
            return (unsigned int)i;
    return 0xFFFFFFFFu;
}

std::string NavMeshLayerFieldName(int index)
{
    char text[32];
    if (index < NavMeshLayers::kBuiltinLayerCount)
        std::snprintf(text, sizeof text, "Built-in Layer %d", index);
    else
        std::snprintf(text, sizeof text, "User Layer %d", index - NavMeshLayers::kBuiltinLayerCount);
    return text;
}

NavMeshLayers* GetNavMeshLayersPtr()
{
    return static_cast<NavMeshLayers*>(GetManagerPtrFromContext(ManagerContext::kNavMeshLayers));
}
