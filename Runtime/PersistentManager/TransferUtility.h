#pragma once
// Whole-object helpers built on the visitors: an object's type tree, its bytes in memory and back,
// copying the serialized state between objects of one class, and collecting everything an object reaches
// through strong references. Main thread only (the collector may load objects, the copy awakens).

#include <set>
#include <vector>

#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/TransferFunctions/RemapPPtrTransfer.h"
#include "Runtime/Utilities/SerializationMetaFlags.h"

class Object;
class TypeTree;

// Follows references carrying kMetaStrongReference and adds each reachable, existing object once.
class IDCollectorFunctor : public GenerateIDFunctor
{
public:
    explicit IDCollectorFunctor(std::set<int>* ids) : m_IDs(ids) {}
    int GenerateInstanceID(int oldInstanceID, TransferMetaFlags metaFlags) override;

private:
    std::set<int>* m_IDs;
};

// The type tree of an object's class as it serializes now (root "Base", the class name).
void GenerateTypeTree(Object& object, TypeTree& tree, TransferInstructionFlags flags);

// Adds the object's ID and those of everything reachable from it through strong references.
void CollectPPtrs(Object& object, std::set<int>& ids);
// The same objects (loaded when needed), in ascending instance-ID order.
void CollectPPtrs(Object& object, std::vector<Object*>& objects);

// The object's serialized bytes (the vector is emptied first); logs when writing fails.
void WriteObjectToVector(Object& object, SerializationByteArray& data, TransferInstructionFlags flags = kNoTransferInstructionFlags);
// Reads the object's state from such bytes; logs when the data ends before the object does.
void ReadObjectFromVector(Object* object, const SerializationByteArray& data, TransferInstructionFlags flags = kNoTransferInstructionFlags);
// CheckConsistency then AwakeFromLoad (mode 0) after ReadObjectFromVector.
void CompletedReadObjectFromVector(Object& object);
// Copies the serialized state of `source` onto `destination` (same class) and awakens it (mode 4).
void CopySerialized(Object& source, Object& destination);
