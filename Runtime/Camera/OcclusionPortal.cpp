#include "Runtime/Camera/OcclusionPortal.h"

#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

NERIN_IMPLEMENT_CLASS(OcclusionPortal, nullptr, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(OcclusionPortal)
INSTANTIATE_TEMPLATE_TRANSFER(OcclusionPortal)

OcclusionPortal::OcclusionPortal(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_Center(0, 0, 0), m_Size(1, 1, 1), m_PortalIndex(-1), m_Open(true)
{
}

OcclusionPortal::~OcclusionPortal() = default;

void OcclusionPortal::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    UpdateGate(CalculatePortalEnabled());
}

void OcclusionPortal::Deactivate(DeactivateOperation operation)
{
    Super::Deactivate(operation);
    UpdateGate(true);
}

bool OcclusionPortal::CalculatePortalEnabled() const
{
    const Nerin::GameObject* go = GetGameObjectPtr();
    return go != nullptr && go->IsActive() ? m_Open : true;
}

void OcclusionPortal::SetIsOpen(bool open)
{
    m_Open = open;
    UpdateGate(CalculatePortalEnabled());
}

void OcclusionPortal::UpdateGate(bool open)
{
    if (m_PortalIndex == -1)
        return;
    if (Nerin::Scene* scene = Nerin::GetScenePtr())
        scene->SetOcclusionPortalEnabled(unsigned(m_PortalIndex), open);
}
