#pragma once
// LightProbeGroup (class 220): where a level's author placed probes for baking. The baked result is the
// light probes asset; in the player the group holds nothing, registers nowhere and does nothing, so that
// scenes and scripts that mention it keep working.

#include "Runtime/GameCode/Behaviour.h"

class LightProbeGroup : public Behaviour
{
    NERIN_DECLARE_OBJECT(LightProbeGroup, Behaviour)
    DECLARE_OBJECT_SERIALIZE(LightProbeGroup)
public:
    LightProbeGroup(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}
    ~LightProbeGroup() override {}
    void AddToManager() override {}
    void RemoveFromManager() override {}
};

template<class TransferFunction>
void LightProbeGroup::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

void RegisterClass_LightProbeGroup();
