#include "Runtime/BaseClasses/AwakeFromLoadQueue.h"

#include <algorithm>

#include "Runtime/Interfaces/IScriptingRuntime.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
    // How many items ahead the batch loops fetch an object's memory.
    const size_t kPrefetchDistance = 8;

    // Resolves an item by its ID: the registered object, else one the persistent manager can load.
    Object* ResolveItem(const AwakeFromLoadQueue::Item& item)
    {
        if (item.instanceID == 0)
            return nullptr;
        Object* object = Object::IDToPointerNoThreadCheck(item.instanceID);
        if (object == nullptr)
            object = ReadObjectFromPersistentManager(item.instanceID);
        return object;
    }

    int GetExecutionOrder(int instanceID)
    {
        IScriptingRuntime* scripting = GetIScriptingRuntime();
        if (scripting == nullptr)
            return 0;
        Object* object = Object::IDToPointerNoThreadCheck(instanceID);
        if (object == nullptr)
            object = ReadObjectFromPersistentManager(instanceID);
        if (object == nullptr || !object->IsDerivedFrom(ClassID(RiduRerereviz)))
            return 0;
        int order = 0;
        return scripting->GetScriptExecutionOrder(*object, order) ? order : 0;
    }

    bool SortItemByInstanceID(const AwakeFromLoadQueue::Item& a, const AwakeFromLoadQueue::Item& b) { return a.instanceID < b.instanceID; }
}

bool SortBehaviourByExecutionOrderAndReverseInstanceID(int a, int b)
{
    int orderA = GetExecutionOrder(a);
    int orderB = GetExecutionOrder(b);
    if (orderA != orderB)
        return orderA < orderB;
    return a > b;
}

bool AwakeFromLoadQueue::SortBehaviourByExecutionOrderAndInstanceID(int a, int b)
{
    int orderA = GetExecutionOrder(a);
    int orderB = GetExecutionOrder(b);
    if (orderA != orderB)
        return orderA < orderB;
    return a < b;
}

AwakeFromLoadQueue::AwakeFromLoadQueue(MemLabelId label)
{
    for (ItemArray& items : m_ItemArrays)
        items = ItemArray(label);
}

int AwakeFromLoadQueue::DetermineQueueIndex(int classID)
{
    if (classID == ClassID(RiduRerereviz))
        return kRiduRererevizQueue;
    if (classID == ClassID(TerrainData))
        return kTerrainsQueue;
    if (classID == ClassID(Rigidbody))
        return kRigidbodyQueue;
    if (classID == ClassID(GameObject) || Object::IsDerivedFromClassID(classID, ClassID(Component)))
        return kGameObjectAndComponentQueue;
    if (Object::IsDerivedFromClassID(classID, ClassID(GameManager)))
        return kManagersQueue;
    return kAssetsQueue;
}

void AwakeFromLoadQueue::Add(Object& object, const TypeTree*, bool, int)
{
    Item item;
    item.object = &object;
    item.instanceID = object.GetInstanceID();
    item.classID = object.GetClassID();
    m_ItemArrays[DetermineQueueIndex(item.classID)].push_back(item);
}

void AwakeFromLoadQueue::Reserve(size_t n)
{
    for (int i = 1; i < kMaxQueues; ++i)
        m_ItemArrays[i].reserve(n);
}

bool AwakeFromLoadQueue::IsInQueue(Object& object) const
{
    const ItemArray& items = m_ItemArrays[DetermineQueueIndex(object.GetClassID())];
    for (const Item& item : items)
        if (item.object == &object)
            return true;
    return false;
}

void AwakeFromLoadQueue::InvokeAwake(ItemArray& items, AwakeFromLoadMode mode)
{
    // Index loop: an awake may load further objects, but never adds to this queue.
    for (size_t i = 0; i < items.size(); ++i)
    {
        // Only a hint: the object ahead may be gone by its turn, its item is resolved then.
        if (i + kPrefetchDistance < items.size())
            __builtin_prefetch(items[i + kPrefetchDistance].object);
        Object* object = ResolveItem(items[i]);
        if (object != nullptr)
            object->AwakeFromLoad(mode);
    }
}

void AwakeFromLoadQueue::AwakeFromLoad(AwakeFromLoadMode mode)
{
    for (int q = 0; q < kMaxQueues; ++q)
    {
        ItemArray& items = m_ItemArrays[q];
        if (q == kRiduRererevizQueue && items.size() > 1)
        {
            // Each behaviour's order is looked up once, not once per comparison.
            std::vector<std::pair<int, Item>> keyed;
            keyed.reserve(items.size());
            for (const Item& item : items)
                keyed.push_back(std::make_pair(GetExecutionOrder(item.instanceID), item));
            std::stable_sort(keyed.begin(), keyed.end(), [](const std::pair<int, Item>& a, const std::pair<int, Item>& b) {
                if (a.first != b.first)
                    return a.first < b.first;
                return a.second.instanceID > b.second.instanceID;
            });
            for (size_t i = 0; i < keyed.size(); ++i)
                items[i] = keyed[i].second;
        }
        InvokeAwake(items, mode);
    }
}

void AwakeFromLoadQueue::PersistentManagerAwakeFromLoad(AwakeFromLoadMode mode, SafeLoadCallback callback)
{
    for (int q = 0; q < kMaxQueues; ++q)
        PersistentManagerAwakeFromLoad(q, mode, callback);
}

void AwakeFromLoadQueue::PersistentManagerAwakeFromLoad(int queue, AwakeFromLoadMode mode, SafeLoadCallback)
{
    if (queue < 0 || queue >= kMaxQueues)
        return;
    ItemArray& items = m_ItemArrays[queue];
    // A batch load queues its objects in ascending ID order already; the sort then has nothing to do.
    if (!std::is_sorted(items.begin(), items.end(), SortItemByInstanceID))
        std::stable_sort(items.begin(), items.end(), SortItemByInstanceID);
    for (size_t i = 0; i < items.size(); ++i)
        if (Object* object = ResolveItem(items[i]))
            object->CheckConsistency();
    InvokeAwake(items, mode);
}

void AwakeFromLoadQueue::PersistentManagerAwakeSingleObject(Object& object, const TypeTree*, AwakeFromLoadMode mode, bool, SafeLoadCallback)
{
    object.CheckConsistency();
    object.AwakeFromLoad(mode);
}

void AwakeFromLoadQueue::RegisterObjectInstanceIDs()
{
    LockObjectCreation();
    size_t total = 0;
    for (const ItemArray& items : m_ItemArrays)
        total += items.size();
    Object::ReserveInstanceIDsNoLock(total);
    for (ItemArray& items : m_ItemArrays)
        RegisterObjectInstanceIDsInternal(items.data(), items.size());
    UnlockObjectCreation();
}

void AwakeFromLoadQueue::RegisterObjectInstanceIDsInternal(Item* items, size_t count)
{
    for (size_t i = 0; i < count; ++i)
    {
        // Objects of a batch lie all over the heaps: the one a few places ahead is fetched meanwhile.
        if (i + kPrefetchDistance < count)
            __builtin_prefetch(items[i + kPrefetchDistance].object, 1);
        if (items[i].object != nullptr)
            Object::RegisterInstanceIDNoLock(items[i].object);
    }
}

void AwakeFromLoadQueue::CheckConsistency()
{
    for (ItemArray& items : m_ItemArrays)
        for (size_t i = 0; i < items.size(); ++i)
            if (Object* object = ResolveItem(items[i]))
                object->CheckConsistency();
}

void AwakeFromLoadQueue::ExtractAllObjects(std::vector<int>& out) const
{
    size_t total = 0;
    for (const ItemArray& items : m_ItemArrays)
        total += items.size();
    out.reserve(out.size() + total);
    for (const ItemArray& items : m_ItemArrays)
        for (const Item& item : items)
            out.push_back(item.instanceID);
}

void AwakeFromLoadQueue::ClearQueue(int queue)
{
    if (queue < 0 || queue >= kMaxQueues)
        return;
    MemLabelId label = m_ItemArrays[queue].get_memory_label();
    m_ItemArrays[queue] = ItemArray(label);
}

void AwakeFromLoadQueue::Clear()
{
    for (int q = 0; q < kMaxQueues; ++q)
        ClearQueue(q);
}
