#pragma once
// The transfer of one object reference, shared by PPtr and ImmediatePtr: two "SInt32" fields,
// "m_FileID" and "m_PathID" (meta 0x1). With kFlagSerializedFile they hold the reference's (local file
// index, local ID) in the file, converted through the persistent manager; without it "m_FileID" holds
// the instance ID itself and "m_PathID" is 0 (ignored on reading). The reference visitor passes the
// instance ID to its functor instead.

#include <cstdint>

#include "Runtime/Interfaces/IPersistentManager.h"
#include "Runtime/Utilities/SerializationMetaFlags.h"

template<class TransferFunction>
void TransferPPtr(int32_t& instanceID, TransferFunction& transfer)
{
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
    {
        transfer.VisitInstanceID(instanceID);
    }
    else if constexpr (TransferFunction::IsReading())
    {
        bool serializedFile = transfer.NeedsInstanceIDRemapping();
        LocalSerializedObjectIdentifier local;
        if (!serializedFile)
            local.localSerializedFileIndex = instanceID;
        transfer.Transfer(local.localSerializedFileIndex, "m_FileID", kHideInEditorMask);
        transfer.Transfer(local.localIdentifierInFile, "m_PathID", kHideInEditorMask);
        if (serializedFile)
            LocalSerializedObjectIdentifierToInstanceID(local, instanceID);
        else
            instanceID = local.localSerializedFileIndex;
    }
    else
    {
        LocalSerializedObjectIdentifier local;
        if (transfer.NeedsInstanceIDRemapping())
            InstanceIDToLocalSerializedObjectIdentifier(instanceID, local);
        else
            local.localSerializedFileIndex = instanceID;
        transfer.Transfer(local.localSerializedFileIndex, "m_FileID", kHideInEditorMask);
        transfer.Transfer(local.localIdentifierInFile, "m_PathID", kHideInEditorMask);
    }
}
