#pragma once
// PreloadData: the list of objects a scene needs before its own objects are read. It sits at local file
// ID 1 of the scene's shared-assets file; the level preload operation reads the listed objects first.

#include <vector>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"

class PreloadData : public NamedObject
{
    NERIN_DECLARE_OBJECT(PreloadData, NamedObject)
    DECLARE_OBJECT_SERIALIZE(PreloadData)
public:
    PreloadData(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode) {}
    ~PreloadData() override;

    // The list is a loading aid, not an owner: the unused-asset collection does not follow it.
    bool ShouldIgnoreInGarbageDependencyTracking() override { return true; }

    std::vector<PPtr<Object>> m_Assets;
};

template<class TransferFunction>
void PreloadData::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Assets, "m_Assets");
}

void RegisterClass_PreloadData();
