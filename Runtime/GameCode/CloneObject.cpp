#include "Runtime/GameCode/CloneObject.h"

#include <algorithm>
#include <string>

#include "Runtime/BaseClasses/AwakeFromLoadQueue.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Serialize/FileCacherRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"
#include "Runtime/Utilities/LogAssert.h"

using Nerin::Component;
using Nerin::GameObject;

void TempRemapTable::Insert(int source, int clone)
{
    auto it = std::lower_bound(m_Entries.begin(), m_Entries.end(), source,
                               [](const Entry& e, int key) { return e.first < key; });
    if (it != m_Entries.end() && it->first == source)
        return;
    m_Entries.insert(it, Entry(source, clone));
}

int TempRemapTable::Find(int source) const
{
    auto it = std::lower_bound(m_Entries.begin(), m_Entries.end(), source,
                               [](const Entry& e, int key) { return e.first < key; });
    return it != m_Entries.end() && it->first == source ? it->second : 0;
}

BlockMemoryCacheWriter::BlockMemoryCacheWriter(MemLabelId label) : m_FileLength(0), m_LockCount(0), m_Label(label) {}

BlockMemoryCacheWriter::~BlockMemoryCacheWriter() { ResizeBlocks(0); }

void BlockMemoryCacheWriter::ResizeBlocks(size_t count)
{
    while (m_Blocks.size() > count)
    {
        NERIN_FREE(m_Label, m_Blocks.back());
        m_Blocks.pop_back();
    }
    if (m_Blocks.capacity() < count)
        m_Blocks.reserve(std::max(count, m_Blocks.capacity() * 2));
    while (m_Blocks.size() < count)
        m_Blocks.push_back((uint8_t*)NERIN_MALLOC_ALIGNED(m_Label, kBlockSize, 16));
}

bool BlockMemoryCacheWriter::CompleteWriting(size_t size)
{
    m_FileLength = size;
    ResizeBlocks((size >> 8) + 1);
    return true;
}

void BlockMemoryCacheWriter::LockCacheBlock(int block, uint8_t** start, uint8_t** end)
{
    if (m_Blocks.size() < (size_t)block + 1)
        ResizeBlocks((size_t)block + 1);
    *start = m_Blocks[block];
    *end = m_Blocks[block] + kBlockSize;
    ++m_LockCount;
}

namespace
{
Object* Resolve(int instanceID)
{
    Object* object = Object::IDToPointerNoThreadCheck(instanceID);
    return object ? object : ReadObjectFromPersistentManager(instanceID);
}

Transform* CloneTransformOf(Object* clone)
{
    if (clone == nullptr)
        return nullptr;
    if (clone->IsDerivedFrom(ClassID(Component)))
    {
        GameObject* go = static_cast<Component*>(clone)->GetGameObjectPtr();
        return go ? go->QueryTransform() : nullptr;
    }
    if (clone->GetClassID() == ClassID(GameObject))
        return static_cast<GameObject*>(clone)->QueryTransform();
    return nullptr;
}

void AppendCloneSuffix(Object& clone)
{
    std::string name = clone.GetName();
    name += "(Clone)";
    clone.SetName(name.c_str());
}
}

Object* ProduceClone(Object& source)
{
    Object* clone = Object::Produce(source.GetClassID(), 0, kMemBaseObject, kObjectCreateDefault);
    if (clone && clone->GetClassID() == ClassID(RiduRerereviz))
    {
        if (IComponentScripting* scripting = GetIComponentScripting())
        {
            MonoScript* script = scripting->GetScript(static_cast<Component&>(source));
            scripting->SetScript(static_cast<Component&>(*clone), script ? ((Object*)script)->GetInstanceID() : 0);
        }
    }
    return clone;
}

Transform* CollectAndProduceGameObjectHierarchy(GameObject& source, Transform* transform, TempRemapTable& table)
{
    GameObject* clone = static_cast<GameObject*>(ProduceClone(source));
    table.Insert(source.GetInstanceID(), clone->GetInstanceID());
    GameObject::Container& pairs = clone->GetComponentContainerInternal();
    pairs.reserve(source.GetComponentCount());
    Transform* cloneTransform = nullptr;
    for (int i = 0; i < source.GetComponentCount(); ++i)
    {
        Component* sourceComponent = source.GetComponentPtrAtIndex(i);
        Component* cloneComponent = sourceComponent ? static_cast<Component*>(ProduceClone(*sourceComponent)) : nullptr;
        if (cloneComponent == nullptr)
            continue;
        GameObject::AddComponentInternal(*clone, *cloneComponent);
        pairs.back().first = source.GetComponentClassIDAtIndex(i);
        table.Insert(sourceComponent->GetInstanceID(), cloneComponent->GetInstanceID());
        if (sourceComponent == transform)
            cloneTransform = static_cast<Transform*>(cloneComponent);
    }
    if (transform && cloneTransform)
    {
        Transform::TransformComList& children = cloneTransform->GetChildrenInternal();
        children.reserve(transform->GetChildrenCount());
        for (int i = 0; i < transform->GetChildrenCount(); ++i)
        {
            Transform* sourceChild = transform->GetChild(i);
            GameObject* childGO = sourceChild ? sourceChild->GetGameObjectPtr() : nullptr;
            if (childGO == nullptr)
                continue;
            Transform* childClone = CollectAndProduceGameObjectHierarchy(*childGO, sourceChild, table);
            if (childClone == nullptr)
                continue;
            childClone->GetParentPtrInternal() = cloneTransform;
            children.push_back(ImmediatePtr<Transform>(childClone));
        }
    }
    return cloneTransform;
}

void CollectAndProduceSingleObject(Object& source, TempRemapTable& table)
{
    if (Object* clone = ProduceClone(source))
        table.Insert(source.GetInstanceID(), clone->GetInstanceID());
}

void CollectAndProduceClonedIsland(Object& source, TempRemapTable& table)
{
    table.Reserve(64);
    GameObject* go = nullptr;
    if (source.GetClassID() == ClassID(GameObject))
        go = static_cast<GameObject*>(&source);
    else if (source.IsDerivedFrom(ClassID(Component)))
        go = static_cast<Component&>(source).GetGameObjectPtr();
    if (go)
        CollectAndProduceGameObjectHierarchy(*go, go->QueryTransform(), table);
    else
        CollectAndProduceSingleObject(source, table);
}

Object* CloneObjectImpl(Object* source, TempRemapTable& table)
{
    if (source == nullptr)
        return nullptr;
    CollectAndProduceClonedIsland(*source, table);

    BlockMemoryCacheWriter blocks(kMemIOTemp);
    blocks.Reserve(256);
    RemapFunctorTempRemapTable functor(table);
    RemapPPtrTransfer remap(kFlagCopySerialized, true);
    remap.SetGenerateIDFunctor(&functor);
    for (const TempRemapTable::Entry& entry : table)
    {
        Object* original = Resolve(entry.first);
        Object* clone = Object::IDToPointerNoThreadCheck(entry.second);
        if (original == nullptr || clone == nullptr)
            continue;

        StreamedBinaryWrite<false> writer;
        writer.Init(kFlagCopySerialized, BuildTargetSelection::NoTarget());
        writer.GetCachedWriter().InitWrite(blocks);
        original->VirtualRedirectTransfer(writer);
        size_t size = writer.GetCachedWriter().GetPosition();
        writer.GetCachedWriter().CompleteWriting();

        MemoryCacherReadBlocks cacher(blocks.GetBlocks(), blocks.GetFileLength(), BlockMemoryCacheWriter::kBlockSize);
        StreamedBinaryRead<false> reader;
        CachedReader& cache = reader.Init(kFlagCopySerialized);
        cache.InitRead(cacher, 0, size);
        clone->VirtualRedirectTransfer(reader);
        cache.End();
        if (cache.IsOutOfBounds())
            ErrorStringObject("Error while copying serialized data.", clone);

        clone->VirtualRedirectTransfer(remap);
    }
    return Object::IDToPointerNoThreadCheck(table.Find(source->GetInstanceID()));
}

void AwakeAndActivateClonedObjects(const TempRemapTable& table)
{
    AwakeFromLoadQueue queue(kMemSerializationTemp);
    queue.Reserve(table.Size());
    for (const TempRemapTable::Entry& entry : table)
    {
        Object* clone = Object::IDToPointerNoThreadCheck(entry.second);
        if (clone == nullptr)
            continue;
        clone->SetHideFlags(0);
        queue.Add(*clone);
    }
    queue.AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
}

Object* InstantiateObject(Object& source, const Vector3f& position, const Quaternionf& rotation, TempRemapTable& table)
{
    Object* clone = CloneObjectImpl(&source, table);
    if (clone == nullptr)
        return nullptr;
    AppendCloneSuffix(*clone);
    if (Transform* transform = CloneTransformOf(clone))
    {
        transform->SetPosition(position);
        transform->SetRotationSafe(rotation);
    }
    return clone;
}

Object* InstantiateObject(Object& source, const Vector3f& position, const Quaternionf& rotation)
{
    TempRemapTable table;
    Object* clone = InstantiateObject(source, position, rotation, table);
    AwakeAndActivateClonedObjects(table);
    return clone;
}

Object* CloneObject(Object& source)
{
    TempRemapTable table;
    Object* clone = CloneObjectImpl(&source, table);
    if (clone)
        AppendCloneSuffix(*clone);
    AwakeAndActivateClonedObjects(table);
    return clone;
}
