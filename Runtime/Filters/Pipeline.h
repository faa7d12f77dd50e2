#pragma once
// Pipeline (class 17): an empty component kept so that data holding one still loads. It stores only the
// component's fields and does nothing.

#include "Runtime/BaseClasses/GameObject.h"

class Pipeline : public Nerin::Component
{
    NERIN_DECLARE_OBJECT(Pipeline, Nerin::Component)
    DECLARE_OBJECT_SERIALIZE(Pipeline)
public:
    Pipeline(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}
    ~Pipeline() override = default;
};

template<class TransferFunction>
void Pipeline::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

void RegisterClass_Pipeline();
