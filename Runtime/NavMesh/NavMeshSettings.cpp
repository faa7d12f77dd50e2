#include "Runtime/NavMesh/NavMeshSettings.h"

#include "Runtime/NavMesh/NavMeshManager.h"
#include "Runtime/NavigationKit/NavMesh.h"
#include "Runtime/BaseClasses/IsPlaying.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/NavMesh/NavMesh.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

NERIN_IMPLEMENT_CLASS(NavMeshSettings, nullptr, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(NavMeshSettings)
INSTANTIATE_TEMPLATE_TRANSFER(NavMeshSettings)

NavMeshSettings::NavMeshSettings(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}

NavMeshSettings::~NavMeshSettings() {}

NavMesh* NavMeshSettings::GetNavMesh() const
{
    const int id = m_NavMesh.GetInstanceID();
    if (id == 0)
        return nullptr;
    Object* object = Object::IDToPointerNoThreadCheck(id);
    if (object == nullptr)
        object = ReadObjectFromPersistentManager(id);
    return object != nullptr && object->IsDerivedFrom(ClassID(NavMesh)) ? static_cast<NavMesh*>(object) : nullptr;
}

void NavMeshSettings::SetNavMesh(NavMesh* navMesh)
{
    m_NavMesh = navMesh;
}

void NavMeshSettings::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if (mode == kDefaultAwakeFromLoad && IsWorldPlaying())
        return;
    NavMesh* navMesh = GetNavMesh();
    NavMeshManager& manager = GetNavMeshManager();
    if (navMesh != nullptr)
        manager.Initialize(navMesh->GetInternalNavMesh(), navMesh->GetHeightmaps().data(), int(navMesh->GetHeightmaps().size()));
    else
        manager.Initialize(nullptr, nullptr, 0);
}

namespace
{
dtNavMesh* CurrentMesh(const NavMeshSettings& settings)
{
    NavMesh* navMesh = settings.GetNavMesh();
    return navMesh != nullptr ? navMesh->GetInternalNavMesh() : nullptr;
}
} // namespace

void NavMeshSettings::ActivateOffMeshLink(unsigned int ref, bool active)
{
    if (dtNavMesh* mesh = CurrentMesh(*this))
        mesh->activateOffMeshLink(ref, active);
}

void NavMeshSettings::OccupyOffMeshLink(unsigned int ref, bool occupied)
{
    if (dtNavMesh* mesh = CurrentMesh(*this))
        mesh->occupyOffMeshLink(ref, occupied);
}

void NavMeshSettings::SetOffMeshPolyCostOverride(unsigned int ref, float cost)
{
    if (dtNavMesh* mesh = CurrentMesh(*this))
        mesh->setOffMeshPolyCostOverride(ref, cost);
}

void NavMeshSettings::SetOffMeshPolyInstanceID(unsigned int ref, int instanceID)
{
    if (dtNavMesh* mesh = CurrentMesh(*this))
        mesh->setOffMeshPolyInstanceID(ref, instanceID);
}

NavMeshSettings* GetNavMeshSettingsPtr()
{
    return static_cast<NavMeshSettings*>(GetManagerPtrFromContext(ManagerContext::kNavMeshSettings));
}
