#pragma once
// Batch deletion: the objects of a destroyed hierarchy are collected into one pointer array sized in
// advance and deleted under a single acquisition of the object-creation lock.

class Object;
namespace Nerin { class GameObject; }

struct BatchDelete
{
    int reservedSize;
    int objectCount;
    Object** objects;
};

BatchDelete CreateBatchDelete(int capacity);
// Appends one object; an append beyond the capacity grows the array (and is reported) instead of
// writing past its end.
void AddToBatchDelete(BatchDelete& batch, Object* object);
void CommitBatchDelete(BatchDelete& batch);
void BatchDeleteObjectInternal(const int* instanceIDs, int count);
bool DoesClassRequireMainThreadDeallocation(int classID);
void InitializeBatchDelete();
void CleanupBatchDelete();

// Tells a game object and its descendants that they are being destroyed and counts their objects.
void PreDestroyRecursive(Nerin::GameObject& go, int& count);
// Appends a game object's descendants, its components and itself.
void DestroyGameObjectRecursive(Nerin::GameObject& go, BatchDelete& batch);
