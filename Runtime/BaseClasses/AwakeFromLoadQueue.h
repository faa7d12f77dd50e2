#pragma once
// AwakeFromLoadQueue sorts freshly loaded, cloned or activated objects into six queues by class and
// awakes them queue by queue, so that each finds what it depends on already awake:
//   0 game managers, 1 other objects (assets), 2 rigid bodies, 3 game objects and components,
//   4 terrain data, 5 script behaviours (by their scripts' execution order).
// Items are resolved by instance ID when they are awoken (an object destroyed meanwhile is skipped);
// the stored pointer is only used for registration. Filling and awaking run on the main thread.

#include <cstdint>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Utilities/dynamic_array.h"

class TypeTree;

// Called for each object awoken by the persistent manager's forms; accepted for the interface and not called.
typedef void (*SafeLoadCallback)(Object& object, const TypeTree* oldType);

class AwakeFromLoadQueue
{
public:
    struct Item
    {
        Object* object;
        int32_t instanceID;
        int32_t classID;
    };
    enum
    {
        kManagersQueue = 0,
        kAssetsQueue = 1,
        kRigidbodyQueue = 2,
        kGameObjectAndComponentQueue = 3,
        kTerrainsQueue = 4,
        kRiduRererevizQueue = 5,
        kMaxQueues = 6
    };
    typedef dynamic_array<Item> ItemArray;

    explicit AwakeFromLoadQueue(MemLabelId label);

    // Queues the object by its class; the other arguments are accepted and ignored.
    void Add(Object& object, const TypeTree* oldType = nullptr, bool safeLoaded = false, int awakeMode = -1);
    // Room for n items in each of the queues 1 to 5.
    void Reserve(size_t n);
    bool IsInQueue(Object& object) const;
    size_t GetItemCount(int queue) const { return m_ItemArrays[queue].size(); }
    const ItemArray& GetItems(int queue) const { return m_ItemArrays[queue]; }

    // Awakes every queue in order; script behaviours by execution order, then descending instance ID.
    void AwakeFromLoad(AwakeFromLoadMode mode);
    // The forms for objects read from files: every queue (or one), each sorted by ascending instance ID,
    // or a single object. Each object first repairs what it read (CheckConsistency: a damaged file may
    // leave references that disagree with each other), the whole queue before any of it is awoken. The
    // callback is not called.
    void PersistentManagerAwakeFromLoad(AwakeFromLoadMode mode, SafeLoadCallback callback = nullptr);
    void PersistentManagerAwakeFromLoad(int queue, AwakeFromLoadMode mode, SafeLoadCallback callback = nullptr);
    static void PersistentManagerAwakeSingleObject(Object& object, const TypeTree* oldType, AwakeFromLoadMode mode,
                                                   bool safeLoaded, SafeLoadCallback callback = nullptr);

    // Enters every queued object into the instance-ID map, holding the object-creation lock throughout.
    void RegisterObjectInstanceIDs();
    static void RegisterObjectInstanceIDsInternal(Item* items, size_t count);
    void CheckConsistency();
    // Appends the instance IDs of all items, queue 0 to 5, in insertion order.
    void ExtractAllObjects(std::vector<int>& outInstanceIDs) const;

    void ClearQueue(int queue);
    void Clear();

    // Orderings on instance IDs of script behaviours: execution order, then descending / ascending ID.
    static bool SortBehaviourByExecutionOrderAndInstanceID(int a, int b);

private:
    static int DetermineQueueIndex(int classID);
    static void InvokeAwake(ItemArray& items, AwakeFromLoadMode mode);

    ItemArray m_ItemArrays[kMaxQueues];
};

bool SortBehaviourByExecutionOrderAndReverseInstanceID(int a, int b);
