#pragma once
// NamedObject: the base of every asset that has a name. The name is a ConstantString stored under the
// object's own memory label; a new named object has the empty name. Serialized as "m_Name" (a string);
// derived classes transfer it first.

#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/Containers/ConstantString.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Utilities/NerinString.h"
#include "Runtime/Utilities/SerializationMetaFlags.h"

class NamedObject : public EditorExtension
{
    NERIN_DECLARE_OBJECT(NamedObject, EditorExtension)
    DECLARE_OBJECT_SERIALIZE(NamedObject)
public:
    NamedObject(MemLabelId label, ObjectCreationMode mode) : EditorExtension(label, mode) {}
    ~NamedObject() override {}

    // Never null.
    const char* GetName() const override { return m_Name.c_str(); }
    // Stores a copy under the object's label; an equal name changes nothing.
    void SetName(const char* name) override;

    const ConstantString& GetNameString() const { return m_Name; }

protected:
    ConstantString m_Name;
};

template<class TransferFunction>
void NamedObject::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (!TransferFunction::IsRemapPPtrTransfer())
        TransferConstantString(m_Name, "m_Name", kHideInEditorMask, GetMemoryLabel(), transfer);
}

void RegisterClass_NamedObject();
