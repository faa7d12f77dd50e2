#pragma once
// OffMeshLink (class 191): the component standing for one baked link polygon of the level's navigation
// mesh (m_DtPolyRef, 0 when not baked). On awake it binds the polygon to its instance ID, frees it and
// applies its activation and cost override; scripts switch it on and off, give it a cost (negative: the
// layer's) and ask whether an agent occupies it. Destroying it does not unbind the polygon. Main thread.

#include <cstdint>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/PPtr.h"

class Transform;

class OffMeshLink : public Nerin::Component
{
    NERIN_DECLARE_OBJECT(OffMeshLink, Nerin::Component)
    DECLARE_OBJECT_SERIALIZE(OffMeshLink)
public:
    OffMeshLink(MemLabelId label, ObjectCreationMode mode);
    ~OffMeshLink() override;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override {}
    void SmartReset() override {}

    bool GetActivated() const { return m_Activated; }
    // An equal value does nothing (the mesh's change stamp stays).
    void SetActivated(bool activated);
    float GetCostOverride() const { return m_CostOverride; }
    void SetCostOverride(float cost);
    // Bit 1 of the link's state word in the manager's mesh; false without a mesh or a link polygon.
    bool GetOccupied() const;

    unsigned int GetDtPolyRef() const { return m_DtPolyRef; }
    void SetDtPolyRef(unsigned int ref) { m_DtPolyRef = ref; }
    unsigned int GetNavMeshLayer() const { return m_NavMeshLayer; }
    bool GetBiDirectional() const { return m_BiDirectional; }
    // The stored description of the baked link; the mesh's connection is what agents use.
    void SetNavMeshLayer(unsigned int layer) { m_NavMeshLayer = layer; }
    void SetBiDirectional(bool biDirectional) { m_BiDirectional = biDirectional; }
    void SetEnds(Transform* start, Transform* end);

private:
    PPtr<Transform> m_Start;
    PPtr<Transform> m_End;
    uint32_t m_NavMeshLayer;
    uint32_t m_DtPolyRef;
    float m_CostOverride;
    bool m_BiDirectional;
    bool m_Activated;
};

template<class TransferFunction>
void OffMeshLink::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_NavMeshLayer, "m_NavMeshLayer");
    transfer.Transfer(m_Start, "m_Start");
    transfer.Transfer(m_End, "m_End");
    transfer.Transfer(m_DtPolyRef, "m_DtPolyRef", TransferMetaFlags(1));
    transfer.Transfer(m_CostOverride, "m_CostOverride");
    transfer.Align();
    transfer.Transfer(m_BiDirectional, "m_BiDirectional");
    transfer.Transfer(m_Activated, "m_Activated");
}

void RegisterClass_OffMeshLink();
