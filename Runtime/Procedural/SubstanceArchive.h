#pragma once
// SubstanceArchive: the asset holding one procedural package, the bytes the linker reads. At run time
// it also keeps, per prototype name, the linked data made for clones of a material, so that later clones
// of the same material are not linked again. Its class hooks own the procedural system.

#include <cstdint>
#include <map>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Utilities/NerinString.h"
#include "Runtime/Utilities/dynamic_array.h"

class SubstanceArchive : public NamedObject
{
    NERIN_DECLARE_OBJECT(SubstanceArchive, NamedObject)
    DECLARE_OBJECT_SERIALIZE(SubstanceArchive)
public:
    SubstanceArchive(MemLabelId label, ObjectCreationMode mode);
    ~SubstanceArchive() override;

    const uint8_t* GetBufferData() const { return m_PackageData.data(); }
    size_t GetBufferSize() const { return m_PackageData.size(); }
    dynamic_array<uint8_t>& GetPackageData() { return m_PackageData; }

    bool IsCloneDataAvailable(const NerinStr& prototypeName) const;
    // Only after IsCloneDataAvailable answered true.
    const uint8_t* GetLinkedBinaryData(const NerinStr& prototypeName) const;
    // Keeps a copy of the block under the name; false, with a warning, when the name already has one or
    // the copy cannot be allocated.
    bool SaveLinkedBinaryData(const NerinStr& prototypeName, const unsigned char* data, int size);

    bool IsPushed() const { return m_IsPushed; }
    void SetPushed(bool pushed) { m_IsPushed = pushed; }

    static void InitializeClass() {}
    // Make and destroy the procedural system.
    static void PostInitializeClass();
    static void CleanupClass();

private:
    dynamic_array<uint8_t> m_PackageData;
    std::map<NerinStr, uint8_t*> m_LinkedBinaryData;
    bool m_IsPushed;
};

template <class TransferFunction> void SubstanceArchive::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
        return;
    transfer.Transfer(m_PackageData, "m_PackageData", kHideInEditorMask);
    transfer.Align();
}

void RegisterClass_SubstanceArchive();
