#include "Runtime/NavMesh/OffMeshLink.h"

#include "Runtime/NavigationKit/NavMesh.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/NavMesh/NavMeshManager.h"
#include "Runtime/NavMesh/NavMeshSettings.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

NERIN_IMPLEMENT_CLASS(OffMeshLink, nullptr, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(OffMeshLink)
INSTANTIATE_TEMPLATE_TRANSFER(OffMeshLink)

OffMeshLink::OffMeshLink(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_NavMeshLayer(0), m_DtPolyRef(0), m_CostOverride(-1.0F), m_BiDirectional(true), m_Activated(true)
{
}

OffMeshLink::~OffMeshLink() {}

void OffMeshLink::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if (m_DtPolyRef == 0)
        return;
    NavMeshSettings* settings = GetNavMeshSettingsPtr();
    if (settings == nullptr)
        return;
    settings->SetOffMeshPolyInstanceID(m_DtPolyRef, GetInstanceID());
    settings->OccupyOffMeshLink(m_DtPolyRef, false);
    settings->ActivateOffMeshLink(m_DtPolyRef, m_Activated);
    settings->SetOffMeshPolyCostOverride(m_DtPolyRef, m_CostOverride);
}

void OffMeshLink::SetActivated(bool activated)
{
    if (activated == m_Activated)
        return;
    if (NavMeshSettings* settings = GetNavMeshSettingsPtr())
        settings->ActivateOffMeshLink(m_DtPolyRef, activated);
    m_Activated = activated;
}

void OffMeshLink::SetCostOverride(float cost)
{
    if (cost == m_CostOverride)
        return;
    if (NavMeshSettings* settings = GetNavMeshSettingsPtr())
        settings->SetOffMeshPolyCostOverride(m_DtPolyRef, cost);
    m_CostOverride = cost;
}

void OffMeshLink::SetEnds(Transform* start, Transform* end)
{
    m_Start = PPtr<Transform>(start);
    m_End = PPtr<Transform>(end);
}

bool OffMeshLink::GetOccupied() const
{
    const dtNavMesh* mesh = GetNavMeshManager().GetInternalNavMesh();
    unsigned short flags = 0;
    if (mesh == nullptr || m_DtPolyRef == 0 || dtStatusFailed(mesh->getOffMeshPoly4thVertFlags(m_DtPolyRef, &flags)))
        return false;
    return (flags & 2) != 0;
}
