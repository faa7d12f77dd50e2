#include "Runtime/PersistentManager/TransferUtility.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Utilities/LogAssert.h"

int IDCollectorFunctor::GenerateInstanceID(int oldInstanceID, TransferMetaFlags metaFlags)
{
    if ((metaFlags & kMetaStrongReference) == 0 || oldInstanceID == 0)
        return oldInstanceID;
    Object* object = Object::IDToPointerNoThreadCheck(oldInstanceID);
    if (object == nullptr)
        object = ReadObjectFromPersistentManager(oldInstanceID);
    if (object == nullptr)
        return oldInstanceID;
    if (!m_IDs->insert(oldInstanceID).second)
        return oldInstanceID;
    RemapPPtrTransfer transfer(kNoTransferInstructionFlags, false);
    transfer.SetGenerateIDFunctor(this);
    object->VirtualRedirectTransfer(transfer);
    return oldInstanceID;
}

void CollectPPtrs(Object& object, std::set<int>& ids)
{
    IDCollectorFunctor collector(&ids);
    collector.GenerateInstanceID(object.GetInstanceID(), kMetaStrongReference);
}

void CollectPPtrs(Object& object, std::vector<Object*>& objects)
{
    std::set<int> ids;
    CollectPPtrs(object, ids);
    for (int id : ids)
    {
        Object* found = Object::IDToPointerNoThreadCheck(id);
        if (found == nullptr)
            found = ReadObjectFromPersistentManager(id);
        if (found != nullptr)
            objects.push_back(found);
    }
}

void WriteObjectToVector(Object& object, SerializationByteArray& data, TransferInstructionFlags flags)
{
    data.clear_dealloc();
    MemoryCacheWriter cacher(data);
    StreamedBinaryWrite<false> writer;
    writer.Init(flags, BuildTargetSelection::NoTarget());
    writer.GetCachedWriter().InitWrite(cacher);
    object.VirtualRedirectTransfer(writer);
    size_t position = writer.GetCachedWriter().GetPosition();
    bool completed = writer.GetCachedWriter().CompleteWriting();
    if (!completed || position != data.size())
        ErrorString("Error while writing serialized data.");
}

void ReadObjectFromVector(Object* object, const SerializationByteArray& data, TransferInstructionFlags flags)
{
    MemoryCacheReader cacher(data);
    StreamedBinaryRead<false> reader;
    CachedReader& cache = reader.Init(flags);
    cache.InitRead(cacher, 0, data.size());
    object->VirtualRedirectTransfer(reader);
    size_t end = cache.End();
    if (data.size() < end || cache.IsOutOfBounds())
        ErrorString("Error while reading serialized data.");
}

void CompletedReadObjectFromVector(Object& object)
{
    object.CheckConsistency();
    object.AwakeFromLoad(kDefaultAwakeFromLoad);
}

void CopySerialized(Object& source, Object& destination)
{
    if (source.GetClassID() != destination.GetClassID())
    {
        ErrorString("Source and Destination Types do not match");
        return;
    }
    if (source.GetNeedsPerObjectTypeTree())
    {
        TypeTree sourceTree;
        TypeTree destinationTree;
        GenerateTypeTree(source, sourceTree, kFlagCopySerialized);
        GenerateTypeTree(destination, destinationTree, kFlagCopySerialized);
        if (!IsStreamedBinaryCompatbile(sourceTree, destinationTree))
        {
            ErrorString("Source and Destination Types do not match");
            return;
        }
    }
    dynamic_array<uint8_t> buffer(kMemSerializationTemp);
    WriteObjectToVector(source, buffer, kFlagCopySerialized);
    ReadObjectFromVector(&destination, buffer, kFlagCopySerialized);
    destination.AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
}

void GenerateTypeTree(Object& object, TypeTree& tree, TransferInstructionFlags flags)
{
    tree = TypeTree();
    // The registered instance size bounds the field offsets recorded in the tree.
    const Object::RTTI* rtti = Object::ClassIDToRTTI(object.GetClassID());
    ProxyTransfer proxy(tree, flags, &object, rtti != nullptr ? rtti->size : 0);
    object.VirtualRedirectTransfer(proxy);
}
