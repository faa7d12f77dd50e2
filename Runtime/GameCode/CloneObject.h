#pragma once
// Instantiation: copying an object at run time. A game object, or a component attached to one, is copied
// with all its components and the whole subtree of its transform (the island); any other object alone.
// The clones are produced and linked first, then each source's serialized state is copied onto its clone
// and every reference to an island member is redirected to that member's clone. The copied object's name
// gets "(Clone)" appended, every clone gets hide flags 0, and the clones are awoken together.
// Main thread only.

#include <utility>
#include <vector>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Serialize/CacheReaderBase.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/TransferFunctions/RemapPPtrTransfer.h"

class Transform;
namespace Nerin { class GameObject; }

// Source instance ID -> clone instance ID, sorted by source ID, unique keys.
class TempRemapTable
{
public:
    typedef std::pair<int, int> Entry;
    typedef std::vector<Entry>::const_iterator const_iterator;

    // Inserting a key that is present leaves the table unchanged.
    void Insert(int source, int clone);
    // The clone ID, or 0 when the source is not in the table.
    int Find(int source) const;
    void Reserve(size_t count) { m_Entries.reserve(count); }
    size_t Size() const { return m_Entries.size(); }
    const_iterator begin() const { return m_Entries.begin(); }
    const_iterator end() const { return m_Entries.end(); }

private:
    std::vector<Entry> m_Entries;
};

class RemapFunctorTempRemapTable : public GenerateIDFunctor
{
public:
    explicit RemapFunctorTempRemapTable(const TempRemapTable& table) : m_Table(table) {}
    int GenerateInstanceID(int instanceID, TransferMetaFlags) override
    {
        int clone = m_Table.Find(instanceID);
        return clone != 0 ? clone : instanceID;
    }

private:
    const TempRemapTable& m_Table;
};

// Keeps written bytes in memory blocks of 256 bytes. One writer serves a whole island: each object is
// written from position 0, and completing a write trims the block list to that object's size, so the
// memory kept follows the largest object.
class BlockMemoryCacheWriter : public CacheWriterBase
{
public:
    enum { kBlockSize = 256 };
    explicit BlockMemoryCacheWriter(MemLabelId label);
    ~BlockMemoryCacheWriter() override;

    bool CompleteWriting(size_t size) override;
    void LockCacheBlock(int block, uint8_t** start, uint8_t** end) override;
    void UnlockCacheBlock(int) override { --m_LockCount; }
    int GetCacheSize() const override { return kBlockSize; }
    std::string GetPathName() const override { return "MemoryStream"; }
    size_t GetFileLength() const override { return m_FileLength; }

    void Reserve(size_t blockCount) { m_Blocks.reserve(blockCount); }
    uint8_t** GetBlocks() { return m_Blocks.data(); }
    size_t GetBlockCount() const { return m_Blocks.size(); }
    int GetLockCount() const { return m_LockCount; }

private:
    void ResizeBlocks(size_t count);

    size_t m_FileLength;
    int m_LockCount;
    MemLabelId m_Label;
    std::vector<uint8_t*, stl_allocator<uint8_t*, kMemFileId>> m_Blocks;
};

Object* CloneObject(Object& source);
Object* InstantiateObject(Object& source, const Vector3f& position, const Quaternionf& rotation);
// Clones, renames and places, leaving the clones asleep; the caller then calls AwakeAndActivateClonedObjects.
Object* InstantiateObject(Object& source, const Vector3f& position, const Quaternionf& rotation, TempRemapTable& table);
void AwakeAndActivateClonedObjects(const TempRemapTable& table);

Object* CloneObjectImpl(Object* source, TempRemapTable& table);
void CollectAndProduceClonedIsland(Object& source, TempRemapTable& table);
Transform* CollectAndProduceGameObjectHierarchy(Nerin::GameObject& source, Transform* transform, TempRemapTable& table);
void CollectAndProduceSingleObject(Object& source, TempRemapTable& table);
Object* ProduceClone(Object& source);
