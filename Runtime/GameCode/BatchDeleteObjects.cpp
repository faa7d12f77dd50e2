#include "Runtime/GameCode/BatchDeleteObjects.h"

#include <climits>
#include <cstring>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Interfaces/IPersistentManager.h"
#include "Runtime/Utilities/LogAssert.h"

using Nerin::Component;
using Nerin::GameObject;

namespace
{
const int kBatchAlignment = 16;

void MakeUnpersistent(Object& object)
{
    if (!object.IsPersistent())
        return;
    if (IPersistentManager* manager = GetIPersistentManager())
        manager->MakeObjectUnpersistent(object.GetInstanceID(), 1);
    object.SetIsPersistent(false);
}

void DeleteEntries(Object** objects, int count)
{
    LockObjectCreation();
    for (int i = 0; i < count; ++i)
    {
        if (objects[i] == nullptr)
            continue;
        delete_object_internal_step1(objects[i]);
        delete_object_internal_step2(objects[i]);
    }
    UnlockObjectCreation();
}
}

BatchDelete CreateBatchDelete(int capacity)
{
    BatchDelete batch;
    batch.reservedSize = capacity > 0 ? capacity : 0;
    batch.objectCount = 0;
    batch.objects = batch.reservedSize
        ? (Object**)NERIN_MALLOC_ALIGNED(kMemGarbageCollector, sizeof(Object*) * batch.reservedSize, kBatchAlignment)
        : nullptr;
    return batch;
}

void AddToBatchDelete(BatchDelete& batch, Object* object)
{
    if (batch.objectCount >= batch.reservedSize)
    {
        // The capacity is counted in advance; should something still add objects, grow rather than overrun.
        ErrorString("BatchDelete: more objects were added than were counted; growing the batch.");
        const int newSize = batch.reservedSize ? (batch.reservedSize <= INT_MAX / 2 ? batch.reservedSize * 2 : 0) : 4;
        Object** grown = newSize == 0 ? nullptr
                                      : (Object**)realloc_internal(batch.objects, sizeof(Object*) * size_t(newSize), kBatchAlignment,
                                                                   kMemGarbageCollector, kAllocateOptionalMayFail, __FILE__, __LINE__);
        if (grown == nullptr)
        {
            // The batch keeps what it holds; this object is left alive rather than written through null.
            ErrorStringWithID("BatchDelete: the batch could not grow; the object is not deleted.", object ? object->GetInstanceID() : 0);
            return;
        }
        batch.objects = grown;
        batch.reservedSize = newSize;
    }
    batch.objects[batch.objectCount++] = object;
}

void CommitBatchDelete(BatchDelete& batch)
{
    DeleteEntries(batch.objects, batch.objectCount);
    if (batch.objects)
        NERIN_FREE(kMemGarbageCollector, batch.objects);
    batch.objects = nullptr;
    batch.objectCount = batch.reservedSize = 0;
}

void BatchDeleteObjectInternal(const int* instanceIDs, int count)
{
    if (count <= 0)
        return;
    Object** objects = (Object**)NERIN_MALLOC_ALIGNED(kMemGarbageCollector, sizeof(Object*) * count, kBatchAlignment);
    for (int i = 0; i < count; ++i)
        objects[i] = Object::IDToPointerNoThreadCheck(instanceIDs[i]);
    DeleteEntries(objects, count);
    NERIN_FREE(kMemGarbageCollector, objects);
}

bool DoesClassRequireMainThreadDeallocation(int classID)
{
    switch (classID)
    {
        case 27: case 28: case 43: case 48: case 89: case 117: case 134: return true;
        default: return false;
    }
}

void InitializeBatchDelete() {}
void CleanupBatchDelete() {}

void PreDestroyRecursive(GameObject& go, int& count)
{
    if (go.IsActivating())
    {
        ErrorStringWithID("Cannot destroy GameObject while it is being activated or deactivated.", go.GetInstanceID());
        return;
    }
    GameObject::InvokeDestroyedCallback(&go);
    go.WillDestroyGameObject();
    count += go.GetComponentCount() + 1;
    if (Transform* transform = go.QueryTransform())
    {
        // Children that are not destroyed with the hierarchy must not keep it as their parent.
        transform->DetachChildrenWithoutGameObject();
        for (int i = 0; i < transform->GetChildrenCount(); ++i)
            if (GameObject* childGO = transform->GetChildGameObjectPtr(i))
                PreDestroyRecursive(*childGO, count);
    }
}

void DestroyGameObjectRecursive(GameObject& go, BatchDelete& batch)
{
    Transform* transform = go.QueryTransform();
    if (go.IsActivating())
    {
        if (transform)
        {
            transform->RemoveFromParent();
            transform->GetParentPtrInternal() = nullptr;
        }
        ErrorStringWithID("Cannot destroy GameObject while it is being activated or deactivated.", go.GetInstanceID());
        return;
    }
    if (transform)
    {
        // A child that detaches itself shrinks the list; stay at the same index then.
        for (int i = 0; i < transform->GetChildrenCount();)
        {
            int before = transform->GetChildrenCount();
            if (GameObject* childGO = transform->GetChildGameObjectPtr(i))
                DestroyGameObjectRecursive(*childGO, batch);
            if (transform->GetChildrenCount() == before)
                ++i;
        }
    }
    for (int i = 0; i < go.GetComponentCount(); ++i)
        if (Component* component = go.GetComponentPtrAtIndex(i))
        {
            MakeUnpersistent(*component);
            AddToBatchDelete(batch, component);
        }
    MakeUnpersistent(go);
    AddToBatchDelete(batch, &go);
}
