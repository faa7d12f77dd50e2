#pragma once
// MasterServerInterface (class 155, manager slot 15, stored in "mainData"): the client of the master
// server that lists this game's hosts. It stores no fields of its own; this is its stored form, so that
// "mainData" loads. It registers no host and queries none yet: its per-frame update does nothing.

#include "Runtime/BaseClasses/GameManager.h"

class MasterServerInterface : public GlobalGameManager
{
    NERIN_DECLARE_OBJECT(MasterServerInterface, GlobalGameManager)
    DECLARE_OBJECT_SERIALIZE(MasterServerInterface)
public:
    MasterServerInterface(MemLabelId label, ObjectCreationMode mode) : GlobalGameManager(label, mode) {}
    ~MasterServerInterface() override {}
};

template<class TransferFunction>
void MasterServerInterface::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

// Null before the managers are loaded.
MasterServerInterface* GetMasterServerInterfacePtr();

void RegisterClass_MasterServerInterface();
