#pragma once
// OcclusionPortal (class 41): a box the occlusion baker turned into a gate of the level's baked data.
// Scripts open and close it; while the scene's occlusion binding has it bound (m_PortalIndex is the
// gate, -1 while unbound) the gate follows the open flag while the game object is active and stands open
// while it is not. Main thread only.

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/NerinScene.h"
#include "Runtime/Math/Vector3.h"

class OcclusionPortal : public Nerin::Component, public Nerin::SceneOcclusionPortal
{
    NERIN_DECLARE_OBJECT(OcclusionPortal, Nerin::Component)
    DECLARE_OBJECT_SERIALIZE(OcclusionPortal)
public:
    OcclusionPortal(MemLabelId label, ObjectCreationMode mode);
    ~OcclusionPortal() override;

    // The component's own step, then (when bound) the gate from CalculatePortalEnabled.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // Opens a bound gate; m_Open stays.
    void Deactivate(DeactivateOperation operation) override;

    // m_Open on an active game object, otherwise open.
    bool CalculatePortalEnabled() const override;
    void SetPortalIndex(int gate) override { m_PortalIndex = gate; }
    int GetPortalIndex() const { return m_PortalIndex; }

    // Stores the flag; a bound gate follows CalculatePortalEnabled at once.
    void SetIsOpen(bool open);
    bool GetIsOpen() const { return m_Open; }

    const Vector3f& GetCenter() const { return m_Center; }
    void SetCenter(const Vector3f& center) { m_Center = center; }
    const Vector3f& GetSize() const { return m_Size; }
    void SetSize(const Vector3f& size) { m_Size = size; }

private:
    void UpdateGate(bool open);

    Vector3f m_Center;
    Vector3f m_Size;
    int m_PortalIndex;
    bool m_Open;
};

template<class TransferFunction>
void OcclusionPortal::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Open, "m_Open");
    transfer.Align();
    transfer.Transfer(m_Center, "m_Center");
    transfer.Transfer(m_Size, "m_Size");
}

void RegisterClass_OcclusionPortal();
